#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's recipes for spreading a sweep over shards, run as the README writes them on this
# machine: GNU parallel on the local host alone (--sshlogin 4/:), and the Slurm array job with
# `sbatch --wait` stood in for by a script that runs the array's tasks and exits with their
# highest status, as sbatch does. Each recipe gives the whole sweep byte for byte, also for a box
# whose runs stop (shards with status 1), and fails as a whole, leaving no sweep.tsv, when
# pid-trace is not on the path. Usage: shard_recipe_test.sh PID_TRACE README
set -euo pipefail
trace=$1
readme=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The README's box, and the ones the test puts in its place.
readme_box='--sweep Kp=0:3:1000 --sweep Ki=0:2:1000'
plain_box='--sweep Kp=0:3:37 --sweep Ki=0:2:11'
stopping_box='Ki=0 Kd=0 --sweep Setpoint=0:1E308:9 --sweep Kp=1:2:3'

# The recipe between its markers, without the indentation of its code block.
recipe() {
  local text
  text=$(sed -n "/^<!-- shard recipe: $1 -->\$/,/^<!-- end of shard recipe -->\$/p" "$readme" |
    sed '1d;$d;s/^    //')
  [[ $text == *"$readme_box"* ]] || { echo "the $1 recipe no longer sweeps $readme_box" >&2; exit 1; }
  text=${text//"$readme_box"/$2}
  echo "${text//8\/node1,8\/node2/4\/:}"
}

mkdir -p "$work/with" "$work/without" "$work/home"
mkdir -p "$work/home/.parallel" && touch "$work/home/.parallel/will-cite"
ln -s "$(readlink -f "$trace")" "$work/with/pid-trace"
cat > "$work/without/sbatch" <<'SBATCH'
#!/usr/bin/env bash
# sbatch --wait --array=FIRST-LAST --cpus-per-task=C --wrap COMMAND: the tasks one after the
# other, each in a shell with its task id and CPUs; the status is the highest of theirs.
set -u
while (($#)); do
  case $1 in
    --array=*) range=${1#--array=} ;;
    --cpus-per-task=*) cpus=${1#--cpus-per-task=} ;;
    --wrap) shift; command=$1 ;;
  esac
  shift
done
highest=0
for ((task = ${range%-*}; task <= ${range#*-}; task++)); do
  status=0
  SLURM_ARRAY_TASK_ID=$task SLURM_CPUS_PER_TASK=$cpus bash -c "$command" || status=$?
  ((status > highest)) && highest=$status
done
exit "$highest"
SBATCH
chmod +x "$work/without/sbatch"
path_without="$work/without:/usr/bin:/bin"
if PATH=$path_without command -v pid-trace > /dev/null; then
  echo "pid-trace is installed in /usr/bin or /bin: the test cannot take it off the path" >&2
  exit 1
fi

# Runs a recipe in a folder of its own; prints its status.
run() { # NAME BOX PATH
  local folder text status=0
  folder=$work/run-$1-$RANDOM
  mkdir "$folder"
  text=$(recipe "$1" "$2")
  (cd "$folder" && HOME=$work/home PATH=$3 bash -c "$text") 2> "$folder.err" || status=$?
  echo "$status $folder"
}

for box in "$plain_box" "$stopping_box"; do
  whole=$work/whole.tsv
  # shellcheck disable=SC2086 # the box is words
  "$trace" --separator , $box > "$whole" 2> /dev/null || [ $? = 1 ]
  for name in parallel slurm; do
    read -r status folder < <(run "$name" "$box" "$work/with:$path_without")
    [ "$status" = 0 ] || { echo "$name recipe failed ($status) on $box:" >&2; cat "$folder.err" >&2; exit 1; }
    cmp "$whole" "$folder/sweep.tsv"
    [ ! -e "$folder/sweep.tsv.part" ]
  done
done
[ "$(wc -l < "$work/whole.tsv")" -eq $((9 * 3 + 1)) ]

for name in parallel slurm; do
  read -r status folder < <(run "$name" "$plain_box" "$path_without")
  [ "$status" != 0 ] || { echo "$name recipe without pid-trace ended with status 0" >&2; exit 1; }
  [ ! -e "$folder/sweep.tsv" ] || { echo "$name recipe without pid-trace wrote sweep.tsv" >&2; exit 1; }
done
echo "both recipes: the whole sweep with pid-trace, a failure and no sweep.tsv without it"
