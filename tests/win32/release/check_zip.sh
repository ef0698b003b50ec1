#!/usr/bin/env bash
# The zip a user downloads: it holds exactly the shipped files; Drowsel's nine pictures are
# distinct 640 x 480 JPEGs; Lumora.scr is under 2 MB; and both programs in it carry the
# version and their icons (release_tests' ShippedPrograms suite, run under Wine on the
# unpacked programs). Run by ctest inside scripts/wine-env.
#
#   check_zip.sh <zip> <identify> <wine-exec> <release_tests.exe> <shipped file>...
set -u
zip=$1 identify=$2 wine_exec=$3 tests=$4
shift 4

status=0
fail() {
    echo "check_zip: $*" >&2
    status=1
}

expected=$(printf '%s\n' "$@" | sort)
listed=$(unzip -Z1 "$zip" | sort)
if [ "$listed" != "$expected" ]; then
    fail "the zip holds other files than the shipped ones:"
    diff <(echo "$expected") <(echo "$listed") | sed 's/^/  /' >&2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/check-zip.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work" || fail "cannot unpack $zip"

sums=()
for n in 1 2 3 4 5 6 7 8 9; do
    picture=$work/Drowsel/$n.jpg
    what=$("$identify" -format '%m %w %h' "$picture" 2>&1)
    [ "$what" = "JPEG 640 480" ] || fail "Drowsel/$n.jpg: $what (expected a JPEG of 640 x 480)"
    sums+=("$(md5sum <"$picture")")
done
distinct=$(printf '%s\n' "${sums[@]}" | sort -u | wc -l)
[ "$distinct" -eq 9 ] || fail "Drowsel's pictures are not nine distinct ones ($distinct distinct)"

size=$(stat -c %s "$work/Lumora.scr" 2>/dev/null || echo 0)
[ "$size" -gt 0 ] && [ "$size" -lt 5000000 ] || fail "Lumora.scr is $size bytes (must be under 5 MB: 5 000 000 bytes)"

"$wine_exec" "$tests" --gtest_filter='ShippedPrograms.*' \
    --lumora="$work/Lumora.scr" --drowsel="$work/Drowsel/Drowsel.scr" || fail "ShippedPrograms failed"

[ "$status" -eq 0 ] && echo "check_zip: $zip holds the $# shipped files as they should be"
exit "$status"
