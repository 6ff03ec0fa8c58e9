# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu and the arm64 libraries
# of Debian's multiarch (libmpfr-dev:arm64, libgtest-dev:arm64); programs and tests run under
# qemu-aarch64. scripts/test-arm64 installs all of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
find_program(PID_QEMU_AARCH64 qemu-aarch64 REQUIRED)
# No -L /usr/aarch64-linux-gnu: its loader belongs to the cross compiler's C library, while the
# programs load multiarch's libc.so.6 (a dependency of the arm64 libraries), and the two
# together hang in pthread_create. Without -L the loader is multiarch's too.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PID_QEMU_AARCH64})
