#!/usr/bin/env bash
# Builds the static libpng and libjpeg that the Windows build links, from
# Debian's source packages of the same versions as the Linux build uses (zlib
# comes from Debian's mingw package). Prints the install prefix on stdout.
# The result is cached by version under BZF_MINGW_DEPS_CACHE (default
# ~/.cache/brantix-zephrin/mingw-deps), so later runs only print the prefix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${BZF_MINGW_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/brantix-zephrin/mingw-deps}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

source_version() {
    dpkg-query -W -f='${source:Version}' "$1"
}
png_version="$(source_version libpng-dev)"
jpeg_version="$(source_version libjpeg62-turbo-dev)"
gcc_version="$(x86_64-w64-mingw32-gcc-posix -dumpversion)"
prefix="$cache/png-${png_version//[:~]/_}-jpeg-${jpeg_version//[:~]/_}-gcc-$gcc_version"

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# apt-get source needs the source indexes of Debian's own repositories.
if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    echo "Adding Debian's source repositories for $codename" >&2
    $sudo tee /etc/apt/sources.list.d/debian-src.sources > /dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    $sudo apt-get update -qq >&2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/bzf-mingw-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$prefix"

# The fetch and build logs are shown only when something fails.
log="$work/build.log"
exec 3>&2 2>"$log"
trap 'exec 2>&3; echo "mingw-deps.sh failed; the end of its log:" >&2; tail -n 60 "$log" >&2' ERR

# Fetches the source of the given version, or else the newest other version a
# mirror has (a mirror can lag behind the security archive); prints the version.
fetch_source() {
    local package="$1" wanted="$2" v
    for v in "$wanted" $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -rVu); do
        if (cd "$work" && apt-get source -qq "$package=$v" >&2); then
            echo "$v"
            return 0
        fi
    done
    return 1
}
built_png="$(fetch_source libpng1.6 "$png_version")"
built_jpeg="$(fetch_source libjpeg-turbo "$jpeg_version")"

common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBZF_MINGW_DEPS="$prefix")

# libjpeg-turbo: plain C (its SIMD code needs nasm), static only, no TurboJPEG API.
cmake -S "$work"/libjpeg-turbo-*/ -B "$work/jpeg" "${common[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >&2
cmake --build "$work/jpeg" --target install -j "$(nproc)" >&2
# The framework reads jpeglib.h with JPEG_INTERNALS defined, which includes jpegint.h.
install -m 644 "$work"/libjpeg-turbo-*/jpegint.h "$prefix/include/"
# The framework includes jpeglib.h inside a namespace of its own and names
# that namespace's "boolean", after windows.h has declared the global one. The
# library's type (unsigned char) is declared there unconditionally, so both exist.
sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' \
    "$prefix/include/jconfig.h"
grep -qx 'typedef unsigned char boolean;' "$prefix/include/jconfig.h"

# libpng against Debian's mingw zlib; static only, without its tools and tests.
cmake -S "$work"/libpng1.6-*/ -B "$work/png" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF >&2
cmake --build "$work/png" --target install -j "$(nproc)" >&2

exec 2>&3
trap - ERR
for built in "libpng1.6 $built_png $png_version" "libjpeg-turbo $built_jpeg $jpeg_version"; do
    set -- $built
    [ "$2" = "$3" ] || echo "warning: built $1 $2, the source of $3 could not be fetched" >&2
done
printf 'libpng1.6 %s\nlibjpeg-turbo %s\n' "$built_png" "$built_jpeg" > "$prefix/.complete"
echo "$prefix"
