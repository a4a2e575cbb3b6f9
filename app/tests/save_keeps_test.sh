#!/usr/bin/env bash
# A save keeps what the file system says about the file, through the program:
# extended attributes and access lists, the owner and group (rewritten in
# place when a rename cannot keep them), a writable file in a folder the user
# may not write (saved in place), a new file under a default access list, a
# FAT file system without Unix modes, and a file of the user's that merely
# looks like a temporary file. Cases the machine cannot provide (root for a
# second user, setfacl, fusefat) skip with a line.
set -u
tessel=$1
work=$(mktemp -d)
chmod 755 "$work"
users=()
mnt=""
cleanup() {
    [[ -n "$mnt" ]] && fusermount -u "$mnt" 2>/dev/null
    for u in "${users[@]}"; do userdel "$u" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [[ -f "$work/out" ]] && cat "$work/out"; exit 1; }
skip() { echo "skipped: $*"; }
export TESSEL_DOCUMENTS="$work/docs"
mkdir -p "$work/docs" "$work/profile"
export TESSEL_PROFILE="$work/profile"

# save FILE [AS_USER]: types "new " at the start of FILE and saves it.
save() {
    printf 'key Ctrl+Home\ntype new \nkey Ctrl+S\n' > "$work/steps"
    chmod 644 "$work/steps"
    if [[ -n "${2:-}" ]]; then
        runuser -u "$2" -- env TESSEL_PROFILE="$work/profile-$2" TESSEL_DOCUMENTS="$work/docs" \
            "$tessel" --script "$work/steps" "$1" > "$work/out" 2>&1
    else
        "$tessel" --script "$work/steps" "$1" > "$work/out" 2>&1
    fi
}

# 1. Extended attributes and an access list survive a save.
f="$work/docs/attrs.txt"; printf 'old\n' > "$f"
if setfattr -n user.origin -v kept "$f" 2>/dev/null; then
    save "$f" || fail "attributes: the save failed"
    [[ "$(getfattr --only-values -n user.origin "$f" 2>/dev/null)" == kept ]] ||
        fail "a user.* attribute was dropped by the save"
else
    skip "the file system keeps no user attributes"
fi
if command -v setfacl > /dev/null && setfacl -m u:nobody:--- -m g::r-- "$f" 2>/dev/null; then
    before=$(getfacl -cp "$f")
    save "$f" || fail "access list: the save failed"
    [[ "$(getfacl -cp "$f")" == "$before" ]] || fail "the access list changed: $(getfacl -cp "$f")"
    [[ "$(head -n 1 "$f")" == "new new old" ]] || fail "access list: $(cat "$f")"
else
    skip "setfacl is not installed or access lists are not kept here"
fi

# 2. A new file under a folder's default access list: as touch would make it.
if command -v setfacl > /dev/null && mkdir "$work/docs/shared" &&
    setfacl -d -m u::rw,g::rw,o::r "$work/docs/shared" 2>/dev/null; then
    touch "$work/docs/shared/touched.txt"
    printf 'type text\nkey Ctrl+S\n' > "$work/steps"
    "$tessel" --script "$work/steps" "$work/docs/shared/new.txt" > "$work/out" 2>&1 ||
        fail "a new file under a default access list was not saved"
    [[ "$(stat -c %a "$work/docs/shared/new.txt")" == "$(stat -c %a "$work/docs/shared/touched.txt")" ]] ||
        fail "new file mode $(stat -c %a "$work/docs/shared/new.txt"), touch gives $(stat -c %a "$work/docs/shared/touched.txt")"
else
    skip "no default access lists here"
fi

# 3. A file of the user's named like a temporary file is never removed.
printf 'mine\n' > "$work/docs/TES1234.tmp"
printf 'a\n' > "$work/docs/a.txt"
save "$work/docs/a.txt" || fail "a.txt was not saved"
[[ "$(cat "$work/docs/TES1234.tmp" 2>/dev/null)" == mine ]] || fail "the user's TES1234.tmp was removed"

# 4. Another user: owner and group kept, a closed folder saved in place.
if [[ $EUID -ne 0 ]] || ! command -v useradd > /dev/null; then
    skip "a second user needs root and useradd"
else
    saver="tsave$$"; other="tother$$"
    useradd -M -N -g nogroup "$saver" 2>/dev/null && users+=("$saver") || fail "useradd $saver"
    useradd -M -N -g nogroup "$other" 2>/dev/null && users+=("$other") || fail "useradd $other"
    mkdir -p "$work/profile-$saver" && chown "$saver" "$work/profile-$saver"
    chmod 777 "$work/docs"   # the saver may make files here (not sticky)
    # Another user's group-writable file: the saver writes it, the owner stays.
    g="$work/docs/group.txt"; printf 'old\n' > "$g"
    chown "$other:nogroup" "$g"; chmod 2664 "$g"
    save "$g" "$saver" || fail "group-writable file: the save failed"
    [[ "$(stat -c %U:%G "$g")" == "$other:nogroup" ]] || fail "the owner changed: $(stat -c %U:%G "$g")"
    [[ "$(head -n 1 "$g")" == "new old" ]] || fail "group-writable file: $(cat "$g")"
    [[ $(( 0$(stat -c %a "$g") & 06000 )) -eq 0 || "$(stat -c %U "$g")" == "$other" ]] ||
        fail "a set-id bit stayed on a file whose owner changed"
    # The saver's own file in a folder the saver may not write.
    mkdir "$work/docs/closed"; chmod 755 "$work/docs/closed"
    c="$work/docs/closed/mine.txt"; printf 'old\n' > "$c"; chown "$saver" "$c"
    save "$c" "$saver" || fail "a writable file in a closed folder was refused"
    [[ "$(head -n 1 "$c")" == "new old" ]] || fail "closed folder: $(cat "$c")"
    [[ "$(stat -c %U "$c")" == "$saver" ]] || fail "closed folder: owner $(stat -c %U "$c")"
    [[ -z "$(ls -A "$work/profile-$saver/saving" 2>/dev/null)" ]] ||
        fail "the in-place save left $(ls -A "$work/profile-$saver/saving")"
    chmod 755 "$work/docs"
fi

# 5. FAT through FUSE: no Unix modes; Save, Save As and recovery copies work.
if ! command -v fusefat > /dev/null || ! command -v mkfs.vfat > /dev/null || [[ ! -e /dev/fuse ]]; then
    skip "fusefat, mkfs.vfat or /dev/fuse is missing"
else
    dd if=/dev/zero of="$work/fat.img" bs=1M count=8 2> /dev/null
    mkfs.vfat "$work/fat.img" > /dev/null
    mkdir "$work/fat"
    if fusefat -o rw+ "$work/fat.img" "$work/fat" > /dev/null 2>&1; then
        mnt="$work/fat"
        printf 'old\n' > "$mnt/a.txt"
        save "$mnt/a.txt" || fail "FAT: Save failed: $(cat "$work/out")"
        [[ "$(head -n 1 "$mnt/a.txt")" == "new old" ]] || fail "FAT: $(cat "$mnt/a.txt")"
        device=${mnt//\//\\\\}
        printf 'type b\nmenu File>Save As...\nset 1006 %s\\\\b.txt\nanswer OK\n' "$device" > "$work/steps"
        "$tessel" --script "$work/steps" "$mnt/a.txt" > "$work/out" 2>&1 || fail "FAT: Save As failed"
        [[ "$(head -n 1 "$mnt/b.txt" 2>/dev/null)" == "bnew old" ]] || fail "FAT: Save As wrote $(cat "$mnt/b.txt" 2>&1)"
        printf 'type r\nwait 2500\nwait 2500\n' > "$work/steps"
        TESSEL_PROFILE="$mnt/profile" "$tessel" --script "$work/steps" "$mnt/a.txt" > "$work/out" 2>&1 ||
            fail "FAT: a run with the profile there failed"
        ls "$mnt/profile/recovery/"*.rec > /dev/null 2>&1 || fail "FAT: no recovery copy was written"
        fusermount -u "$mnt"; mnt=""
    else
        skip "fusefat could not mount here"
    fi
fi
echo "PASS"
