# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu) and the arm64 -dev packages of multiarch
# (dpkg --add-architecture arm64). Built programs, the build's own tools and
# the tests included, run under qemu-user; nothing ARM runs natively.
#
#   cmake -S . -B build-arm --toolchain tools/aarch64-linux-gnu.cmake -DEQUIPOT_WINDOW=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch keeps arm64 libraries in /usr/lib/aarch64-linux-gnu beside the
# host's, with one /usr/include for both.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# The emulator runs the build's tools, ctest's tests and gtest's discovery.
# It loads the arm64 libraries of multiarch (libc6:arm64, libstdc++6:arm64),
# not the cross toolchain's copies in /usr/aarch64-linux-gnu: under
# qemu-user version 7.2 a dynamically linked program on that libc hangs in
# the child of a fork.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-aarch64-static)
