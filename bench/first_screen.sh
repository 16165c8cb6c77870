#!/usr/bin/env bash
# Start to the first full screen, measured side by side with ls -la --color=always on the
# same directory, both in an 80 x 25 pseudo-terminal.
#
# The directory is generated like a real one: 600 files of 0 to 200 KiB (sparse) and 73
# subdirectories, 674 records with "..". velk runs from a directory of its own whose
# velk9cfg.sav asks for the name sort, so the settings file is not one of the entries.
#
# For velk the time runs from the start of the process until the pseudo-terminal has
# received the last row of the first screen; for ls until it has ended. Reported: the
# median and best of both, the bytes that velk sent for its first screen and the peak
# resident memory of each (from /usr/bin/time). Then velk gets Esc and must end with exit code 0.
#
# With --fat, the same 673 names are also put on a FAT32 image (mkfs.fat, mcopy) defined as
# drive A:, and velk's first screen of A:\ is timed side by side with its first screen of the
# host directory; then velk's peak resident memory on A: of a 64 MiB image and of a sparse
# 32 GiB image (each holding one small file), to show that it does not grow with the image.
#
# Usage: bench/first_screen.sh [--fat] [path to velk] [rounds]
set -euo pipefail
fat=0
if [ "${1:-}" = "--fat" ]; then
    fat=1
    shift
fi

here="$(cd "$(dirname "$0")/.." && pwd)"
velk="${1:-$here/build/velk}"
rounds="${2:-30}"
velk="$(realpath "$velk" 2>/dev/null || echo "$velk")"
[ -x "$velk" ] || { echo "no velk binary at $velk (cmake --preset release && cmake --build build)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/velk-first-screen-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/listed" "$work/run"
printf '7 14 15 3 1 1 1 112\r\n' >"$work/run/velk9cfg.sav"

python3 - "$velk" "$rounds" "$work" "$fat" <<'EOF'
import os, random, select, statistics, struct, subprocess, sys, termios, fcntl, time

velk, rounds, work, fat = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4] == "1"
listed = os.path.join(work, "listed")
rng = random.Random(673)
exts = [".txt", ".cpp", ".h", ".o", ".exe", ".dat", ""]
for k in range(673):
    if k % 9 == 4 and k // 9 < 73:
        os.mkdir(os.path.join(listed, "dir%03d" % k))
        continue
    path = os.path.join(listed, "file%03d%s" % (k, rng.choice(exts)))
    with open(path, "wb") as f:
        f.truncate(rng.randint(0, 200 * 1024))

env = {"PATH": "/usr/bin:/bin", "HOME": work, "TERM": "xterm-256color", "LANG": "C.UTF-8",
       "MTOOLSRC": os.path.join(work, "mtoolsrc"), "MTOOLS_SKIP_CHECK": "1"}

def fat_image(name, size, with_files):
    """A FAT32 image of `size` bytes made by mkfs.fat, with the listed names copied in, or
    else only one small file."""
    image = os.path.join(work, name)
    with open(image, "wb") as f:
        f.truncate(size)
    subprocess.run(["mkfs.fat", "-F", "32", image], check=True, stdout=subprocess.DEVNULL)
    if with_files:
        entries = [os.path.join(listed, n) for n in sorted(os.listdir(listed))]
        subprocess.run(["mcopy", "-s", "-i", image] + entries + ["::/"], check=True, env=env)
    else:
        subprocess.run(["mcopy", "-i", image, os.path.join(work, "run", "velk9cfg.sav"), "::/"],
                       check=True, env=env)
    return image

def define_a(image):
    with open(env["MTOOLSRC"], "w") as f:
        f.write('drive a: file="%s"\n' % image)

def spawn(argv, cwd):
    """Starts argv on a new 80 x 25 pseudo-terminal; returns (pid, master fd, start time)."""
    start = time.perf_counter()
    pid, fd = os.forkpty()
    if pid == 0:
        try:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        finally:
            os._exit(127)
    return pid, fd, start

def read_some(fd, timeout):
    ready, _, _ = select.select([fd], [], [], timeout)
    if not ready:
        return None
    try:
        return os.read(fd, 65536)
    except OSError:  # the other side has closed: the program has ended
        return b""

# Peak resident memory comes from /usr/bin/time around the program, in runs of their own: the
# child of forkpty starts as a copy of this interpreter, whose size its own figure would keep.
rss_file = os.path.join(work, "rss")
def peak_kib(argv):
    return ["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv
def read_peak():
    with open(rss_file) as f:
        return int(f.read().split()[-1])

def run_velk(measure_memory=False, target=None):
    argv = [velk, target or listed + "/"]
    if measure_memory:
        argv = peak_kib(argv)
    pid, fd, start = spawn(argv, os.path.join(work, "run"))
    out = b""
    shown = None
    deadline = time.perf_counter() + 10
    while shown is None:
        chunk = read_some(fd, max(0.0, deadline - time.perf_counter()))
        if not chunk:
            _, status = os.waitpid(pid, 0)
            raise SystemExit("velk ended (status %d) or stalled before its first screen:\n%r" % (status, out))
        out += chunk
        if b"Mb free." in out or b"bytes free." in out:
            shown = time.perf_counter() - start
    while True:  # the rest of that presentation, for the byte count only
        chunk = read_some(fd, 0.05)
        if not chunk:
            break
        out += chunk
    first_screen = len(out)
    os.write(fd, b"\x1b")
    while read_some(fd, 2.0):
        pass
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise SystemExit("velk ended with exit code %d after Esc" % code)
    return shown, first_screen, read_peak() if measure_memory else 0

def run_ls(measure_memory=False):
    argv = ["/usr/bin/ls", "-la", "--color=always", listed]
    if measure_memory:
        argv = peak_kib(argv)
    pid, fd, start = spawn(argv, work)
    while read_some(fd, 10.0):
        pass
    os.waitpid(pid, 0)
    ended = time.perf_counter() - start
    os.close(fd)
    return ended, read_peak() if measure_memory else 0

if fat:
    # The names on a FAT32 image of 1 GiB: the 600 files take 60 MB of real clusters there.
    define_a(fat_image("fat32.img", 1 << 30, True))
    host_times, fat_times = [], []
    for _ in range(rounds):
        host_times.append(run_velk()[0])
        fat_times.append(run_velk(target="A:\\")[0])
    print("directory: 674 records (600 files, 73 directories and ..), name sort, 80 x 25")
    print("velk on the host directory: median %.2f ms, best %.2f ms"
          % (statistics.median(host_times) * 1000, min(host_times) * 1000))
    print("velk on A:\\ of a FAT32 image: median %.2f ms, best %.2f ms"
          % (statistics.median(fat_times) * 1000, min(fat_times) * 1000))
    print("FAT32 / host (medians): %.2f" % (statistics.median(fat_times) / statistics.median(host_times)))
    for label, size in (("64 MiB", 64 << 20), ("32 GiB (sparse)", 32 << 30)):
        define_a(fat_image("peak.img", size, False))
        peak = max(run_velk(True, "A:\\")[2] for _ in range(3))
        print("peak resident memory, velk A: on a FAT32 image of %s with one small file: %d KiB" % (label, peak))
        os.unlink(os.path.join(work, "peak.img"))
    sys.exit(0)

velk_times, ls_times, sizes, velk_rss, ls_rss = [], [], [], [], []
for _ in range(rounds):
    shown, size, _ = run_velk()
    velk_times.append(shown)
    sizes.append(size)
    ended, _ = run_ls()
    ls_times.append(ended)
for _ in range(3):
    velk_rss.append(run_velk(True)[2])
    ls_rss.append(run_ls(True)[1])

ms = lambda v: "%.2f ms" % (v * 1000)
print("directory: 674 records (600 files, 73 directories and ..), name sort, 80 x 25")
print("velk, start to first full screen: median %s, best %s" % (ms(statistics.median(velk_times)), ms(min(velk_times))))
print("ls -la --color=always, to its end: median %s, best %s" % (ms(statistics.median(ls_times)), ms(min(ls_times))))
print("velk / ls (medians): %.2f" % (statistics.median(velk_times) / statistics.median(ls_times)))
print("bytes sent for the first screen: %d (most %d)" % (statistics.median(sizes), max(sizes)))
print("peak resident memory: velk %d KiB, ls %d KiB, difference %d KiB"
      % (max(velk_rss), max(ls_rss), max(velk_rss) - max(ls_rss)))
EOF
