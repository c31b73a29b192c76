# Cross-build for arm64 Linux with Debian's cross compilers (crossbuild-essential-arm64) and
# the arm64 multiarch libraries (scripts/deps.sh arm64 installs both). Test executables run
# under qemu-user, which ctest and test discovery use through CMAKE_CROSSCOMPILING_EMULATOR.
# Used with -DGARAGE_DEVICE_BACKENDS=OFF: the logic of the engine and the game, without the
# window, audio device and GPU pieces that a phone replaces (scripts/build-arm64.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(triple aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${triple}-gcc)
set(CMAKE_CXX_COMPILER ${triple}-g++)

# Headers and libraries come from the multiarch folders of the host system.
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${triple}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs run against the multiarch arm64 C library (libc6:arm64 in /lib), not with
# "-L /usr/aarch64-linux-gnu": that folder's loader does not match the multiarch libc the
# arm64 libraries bring, and a program that starts a thread then spins forever.
find_program(GARAGE_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${GARAGE_QEMU_AARCH64})
