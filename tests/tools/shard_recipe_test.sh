#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's recipe for spreading a sweep with GNU parallel, run on this machine alone
# (--sshlogin 4/: is four jobs on the local host): the shards joined in order are the whole
# sweep, byte for byte. Usage: shard_recipe_test.sh PID_TRACE
set -euo pipefail
trace=$1
sweep=(--separator , --sweep Kp=0:3:37 --sweep Ki=0:2:11)
whole=$(mktemp)
joined=$(mktemp)
trap 'rm -f "$whole" "$joined"' EXIT

"$trace" "${sweep[@]}" > "$whole"
parallel --will-cite --sshlogin 4/: --keep-order \
  "$trace" "${sweep[@]}" --shard {}/7 ::: $(seq 7) > "$joined"
cmp "$whole" "$joined"
[ "$(wc -l < "$whole")" -eq $((37 * 11 + 1)) ]
