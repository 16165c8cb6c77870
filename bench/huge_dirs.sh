#!/usr/bin/env bash
# Huge directories and colliding names, side by side with nnn and ls -f in the same run.
#
# Generated directories of 10,000 and 100,000 empty files: plain 8.3 names (f0000001.txt),
# one group of long names (longname-N.txt), and adversarial groups (100 names a group sharing
# 6 characters, every group sharing the first 4: advrXY-member-NN.dat); and the 5-file
# subfolder "My Sub Folder" of the 100,000-entry adversarial directory.
#
# For velk the time runs from the start of the process until the pseudo-terminal (80 x 25)
# has received its first screen: the table-full warning for a directory over 674 entries,
# else the last row of the listing. For nnn until it has drawn its status line ("1/N"); for
# ls -f DIR >/dev/null until it ends. The subfolder is listed by velk started with its path
# and started from inside it with no argument, beside ls -f PARENT. Peak resident memory
# comes from /usr/bin/time. The read-only toggle (=) is timed from the key to the first byte
# of its redraw, at 673 entries and at 100,000.
#
# Usage: bench/huge_dirs.sh [path to velk] [rounds]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
velk="${1:-$here/build/velk}"
rounds="${2:-5}"
velk="$(realpath "$velk" 2>/dev/null || echo "$velk")"
[ -x "$velk" ] || { echo "no velk binary at $velk (cmake --preset release && cmake --build build)" >&2; exit 1; }
command -v nnn >/dev/null || { echo "nnn is missing (apt-get install nnn)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/vhuge.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"

python3 - "$velk" "$rounds" "$work" <<'EOF'
import os, select, statistics, struct, subprocess, sys, termios, fcntl, time

velk, rounds, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
alphabet = "abcdefghijklmnopqrstuvwxyz0123456789"

def make(name, names):
    d = os.path.join(work, name)
    os.mkdir(d)
    for n in names:
        os.close(os.open(os.path.join(d, n), os.O_CREAT | os.O_WRONLY, 0o644))
    return d

def adversarial(count):
    for g in range(count // 100):
        head = "advr" + alphabet[g // 36 % 36] + alphabet[g % 36]
        for i in range(100):
            yield "%s-member-%02d.dat" % (head, i)

dirs = []
for count in (10000, 100000):
    dirs.append(("plain 8.3", count, make("plain%d" % count, ("f%07d.txt" % i for i in range(count)))))
    dirs.append(("longname-N.txt", count, make("long%d" % count, ("longname-%d.txt" % i for i in range(count)))))
    dirs.append(("adversarial", count, make("adv%d" % count, adversarial(count))))
parent = os.path.join(work, "adv100000")
sub = os.path.join(parent, "My Sub Folder")
os.mkdir(sub)
for n in "abcde":
    open(os.path.join(sub, n + ".txt"), "w").close()
small = make("toggle673", ("t%03d.txt" % i for i in range(673)))

env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(work, "run"), "TERM": "xterm-256color",
       "LANG": "C.UTF-8"}

def spawn(argv, cwd):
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
    except OSError:
        return b""

def wait_for(fd, marks, out=b"", timeout=60):
    deadline = time.perf_counter() + timeout
    while not any(m in out for m in marks):
        chunk = read_some(fd, max(0.0, deadline - time.perf_counter()))
        if not chunk:
            raise SystemExit("stalled or ended before %r:\n%r" % (marks, out[-400:]))
        out += chunk
    return out

def quiet(fd, gap=0.05):
    while read_some(fd, gap):
        pass

rss_file = os.path.join(work, "rss")
def with_time(argv):
    return ["/usr/bin/time", "-f", "%M", "-o", rss_file] + argv
def read_peak():
    with open(rss_file) as f:
        return int(f.read().split()[-1])

velk_marks = [b"Please press a key", b"Mb free.", b"bytes free."]

def finish(pid, fd, keys):
    for k in keys:
        os.write(fd, k)
        quiet(fd, 0.1)
    os.write(fd, b"\x1b")
    while read_some(fd, 2.0):
        pass
    os.waitpid(pid, 0)
    os.close(fd)

def run_velk(args, cwd, memory=False):
    argv = [velk] + args
    pid, fd, start = spawn(with_time(argv) if memory else argv, cwd)
    out = wait_for(fd, velk_marks)
    shown = time.perf_counter() - start
    finish(pid, fd, [b" "] if b"Please press a key" in out else [])
    return shown, read_peak() if memory else 0

def run_nnn(directory, count, memory=False):
    count = len(os.listdir(directory))  # nnn counts every entry, a subfolder too
    argv = ["/usr/bin/nnn", directory]
    pid, fd, start = spawn(with_time(argv) if memory else argv, work)
    wait_for(fd, [b"1/%d " % count])
    shown = time.perf_counter() - start
    os.write(fd, b"q")
    while read_some(fd, 2.0):
        pass
    os.waitpid(pid, 0)
    os.close(fd)
    return shown, read_peak() if memory else 0

def run_ls(directory):
    start = time.perf_counter()
    subprocess.run(["/usr/bin/ls", "-f", directory], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start

def median(f, n):
    return statistics.median(f() for _ in range(n))

ms = lambda v: "%8.1f ms" % (v * 1000)
print("%-16s %7s %11s %11s %11s %7s %7s %9s %9s" % ("directory", "entries", "velk", "nnn",
      "ls -f", "v/ls", "v/nnn", "velk KiB", "nnn KiB"))
for label, count, d in dirs:
    v = median(lambda: run_velk([d + "/"], os.path.join(work, "run"))[0], rounds)
    n = median(lambda: run_nnn(d, count)[0], rounds)
    l = median(lambda: run_ls(d), rounds)
    vm = run_velk([d + "/"], os.path.join(work, "run"), True)[1]
    nm = run_nnn(d, count, True)[1]
    print("%-16s %7d %s %s %s %7.2f %7.2f %9d %9d" % (label, count, ms(v), ms(n), ms(l), v / l,
          v / n, vm, nm))

l = median(lambda: run_ls(parent), rounds)
v_path = median(lambda: run_velk([sub], os.path.join(work, "run"))[0], rounds)
v_inside = median(lambda: run_velk([], sub)[0], rounds)
n = median(lambda: run_nnn(sub, 5)[0], rounds)
print("My Sub Folder (5 files, parent of 100,000 adversarial names):")
print("  velk with its path %s, from inside it %s, nnn %s, ls -f PARENT %s"
      % (ms(v_path), ms(v_inside), ms(n), ms(l)))
print("  velk / ls -f PARENT: with its path %.2f, from inside %.2f" % (v_path / l, v_inside / l))

def toggle_times(directory, presses=21):
    pid, fd, start = spawn([velk, directory + "/"], os.path.join(work, "run"))
    out = wait_for(fd, velk_marks)
    if b"Please press a key" in out:
        os.write(fd, b" ")
        wait_for(fd, [b"Mb free.", b"bytes free."])
    quiet(fd)
    for _ in range(3):  # past '..' onto the files
        os.write(fd, b"\x1b[C")
        quiet(fd)
    times = []
    for _ in range(presses):
        t0 = time.perf_counter()
        os.write(fd, b"=")
        if read_some(fd, 5.0) is None:
            raise SystemExit("no redraw after =")
        times.append(time.perf_counter() - t0)
        quiet(fd, 0.03)
    finish(pid, fd, [])
    return statistics.median(times)

t_small = median(lambda: toggle_times(small), 3)
t_huge = median(lambda: toggle_times(os.path.join(work, "plain100000")), 3)
print("read-only toggle: 673 entries %s, 100,000 entries %s, ratio %.2f"
      % (ms(t_small), ms(t_huge), t_huge / t_small))
EOF
