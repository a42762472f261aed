#!/usr/bin/env python3
"""Runs one command inside a QEMU guest that has real kernel input devices.

    run_in_guest.py [options] -- COMMAND [ARGUMENT...]

The guest boots this machine's Debian kernel (the newest /boot/vmlinuz-* with its modules) under
TCG, with this machine's root file system as its own root, read-only and under a tmpfs overlay:
every host path, the build tree included, is the same path in the guest, and whatever the guest
writes is gone at power-off. In the guest /dev/input and /dev/uinput exist, udev runs (libinput
needs its properties), and /tmp, /run and /dev/shm are tmpfs of the guest's own, so no X socket or
runtime folder of the host is seen there. A folder right under the host's /tmp that holds the
working directory, the command, an absolute argument or this script (a clone built in /tmp) is
bound into the guest's /tmp again.

The command runs in the guest in the caller's working directory, with the caller's PATH, and
FRAMEINPUT_GUEST=1 in its environment. Options:

  --device DEVICE     one more QEMU `-device` argument; may repeat. Every guest has an xHCI
                      controller `xhci`: USB devices go on `bus=xhci.0` (usb-kbd, usb-mouse,
                      usb-tablet).
  --user UID[:GID]    runs the command as this user (default 0, root).
  --setup SETUP       what runs before the command: `none` (the default); `x11`, an X.org on :0
                      (dummy video, the libinput driver on udev's devices), DISPLAY set; `sway`,
                      seatd and a sway on the libinput and headless backends as uid 65534,
                      WAYLAND_DISPLAY and XDG_RUNTIME_DIR set (the runtime folder is the sway
                      user's: a command of another user reaches it as root only).
  --env NAME=VALUE    one more variable for the command; may repeat. FRAMEINPUT_REQUIRE_COMPONENTS
                      is passed on where it is set.
  --gtest             the command is a GoogleTest program: the run fails on any failed test and on
                      any skipped one, except a check that is not applicable on its fixture (its
                      skip message begins "not applicable on "), which is listed.
  --timeout SECONDS   the whole run, boot included (default 900); the guest is killed past it.
  --cpus N            the guest's processors (default: 2, or 1 on a machine of 2 cores or less).
  --slots DIRECTORY   a folder whose lock files let at most two guests run at a time; a run waits
                      for a free one (default: no limit).

QMP: the guest's /dev/virtio-ports/frameinput.qmp (also in FRAMEINPUT_GUEST_QMP) is relayed to
this QEMU's QMP monitor, with the capabilities negotiated already. The command writes one QMP
command a line (e.g. {"execute":"input-send-event","arguments":{"events":[...]}}) and reads one
line back for each: its "return" or "error" reply (QMP's asynchronous events are left out).

Exit status: the command's (with --gtest: 0 only where every test passed or was not applicable);
77 where this machine cannot run a guest (no qemu-system-x86_64, no kernel image in /boot), with
the reason, unless FRAMEINPUT_REQUIRE_COMPONENTS=1, where that is a failure (1); 1 where the guest
failed (timeout, no power-off), with the tail of its console. The command's output is printed
after the guest has stopped. Nothing is left behind: the guest is stopped by its pid and the run's
folder removed.

A guest whose init has not started within 60 s is killed and booted once more, saying so.
"""

import argparse
import ctypes
import fcntl
import glob
import json
import os
import shlex
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import threading
import time

SKIP_STATUS = 77
INIT_TIMEOUT = 60
INIT_MARK = b"frameinput-guest: init"
SHARE = "/frameinput-guest"
QMP_PORT = "frameinput.qmp"
MODULES = ["virtio_pci", "9pnet_virtio", "9p", "overlay"]
GUEST_MODULES = "evdev xhci_pci usbhid hid_generic uinput virtio_console"
NOT_APPLICABLE = "not applicable on "

XORG_CONF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xorg.conf")

SWAY_CONFIG = """output HEADLESS-1 resolution 1024x768 position 0 0
default_border none
focus_follows_mouse no
input type:pointer accel_profile flat
"""


def Fail(message, status=1):
    print("run_in_guest: " + message, file=sys.stderr)
    sys.exit(status)


def ComponentsRequired():
    return os.environ.get("FRAMEINPUT_REQUIRE_COMPONENTS") == "1"


def Missing(reason):
    """The machine cannot run a guest: a skip, or a failure where components are required."""
    if ComponentsRequired():
        Fail(reason + " (required: FRAMEINPUT_REQUIRE_COMPONENTS=1)")
    print("run_in_guest: skipped: " + reason, file=sys.stderr)
    sys.exit(SKIP_STATUS)


def FindKernel():
    """The newest kernel image whose modules are installed: (image, version)."""
    found = []
    for image in glob.glob("/boot/vmlinuz-*"):
        version = image[len("/boot/vmlinuz-"):]
        if os.path.isdir("/lib/modules/" + version) and os.access(image, os.R_OK):
            found.append((os.stat(image).st_mtime, image, version))
    if not found:
        return None
    found.sort()
    return found[-1][1], found[-1][2]


def ModuleFiles(version):
    """The module files the initramfs loads, dependencies first, each once."""
    output = subprocess.run(["modprobe", "-S", version, "-a", "--show-depends"] + MODULES,
                            check=True, capture_output=True, text=True).stdout
    files = []
    for line in output.splitlines():
        words = line.split()
        # Modules built into the kernel show as "builtin NAME".
        if len(words) >= 2 and words[0] == "insmod" and words[1] not in files:
            files.append(words[1])
    return files


class CCpioArchive:
    """An uncompressed newc archive, as the kernel unpacks an initramfs."""

    def __init__(self):
        self.m_data = bytearray()
        self.m_inode = 1

    def Add(self, name, mode, content=b"", device=(0, 0)):
        self.m_inode += 1
        fields = [self.m_inode, mode, 0, 0, 1, 0, len(content), 0, 0, device[0], device[1],
                  len(name) + 1, 0]
        self.m_data += b"070701" + b"".join(b"%08X" % field for field in fields)
        self.m_data += name.encode() + b"\0"
        self.Pad()
        self.m_data += content
        self.Pad()

    def Pad(self):
        self.m_data += b"\0" * (-len(self.m_data) % 4)

    def Bytes(self):
        self.Add("TRAILER!!!", 0)
        return bytes(self.m_data)


def BuildInitramfs(path, version):
    modules = ModuleFiles(version)
    archive = CCpioArchive()
    for folder in ["bin", "dev", "proc", "lower", "rw", "newroot", "modules"]:
        archive.Add(folder, stat.S_IFDIR | 0o755)
    archive.Add("dev/console", stat.S_IFCHR | 0o600, device=(5, 1))
    with open("/usr/bin/busybox", "rb") as busybox:
        archive.Add("bin/busybox", stat.S_IFREG | 0o755, busybox.read())
    names = []
    for index, module in enumerate(modules):
        if not module.endswith(".ko"):
            Fail("compressed kernel modules are not supported: " + module)
        name = "%02d-%s" % (index, os.path.basename(module))
        names.append(name)
        with open(module, "rb") as content:
            archive.Add("modules/" + name, stat.S_IFREG | 0o644, content.read())
    mount9p = "/bin/busybox mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144"
    init = f"""#!/bin/busybox sh
echo "{INIT_MARK.decode()}" >/dev/console
for module in {' '.join(names)}; do
    /bin/busybox insmod /modules/$module || echo "frameinput-guest: insmod $module failed"
done
{mount9p},ro,cache=loose hostroot /lower
/bin/busybox mount -t tmpfs -o mode=0755 overlay-upper /rw
/bin/busybox mkdir /rw/upper /rw/work
/bin/busybox mount -t overlay -o lowerdir=/lower,upperdir=/rw/upper,workdir=/rw/work overlay /newroot
/bin/busybox mkdir -p /newroot{SHARE}
{mount9p} run /newroot{SHARE}
exec /bin/busybox switch_root /newroot /bin/sh {SHARE}/stage2.sh
echo "frameinput-guest: switch_root failed"
/bin/busybox poweroff -f
"""
    archive.Add("init", stat.S_IFREG | 0o755, init.encode())
    with open(path, "wb") as output:
        output.write(archive.Bytes())


def HostTmpFolders(command):
    """The folders right under the host's /tmp that the job needs (a build or source tree there):
    the guest's own /tmp would hide them, so they are bound into it again."""
    paths = [os.getcwd(), os.path.dirname(os.path.abspath(__file__))]
    paths += [os.path.abspath(argument) for argument in command if argument.startswith("/")]
    resolved = shutil.which(command[0]) if command else None
    if resolved:
        paths.append(resolved)
    folders = []
    for path in paths:
        parts = os.path.realpath(path).split("/")
        if len(parts) > 2 and parts[1] == "tmp" and not parts[2].startswith(".X11"):
            folder = "/tmp/" + parts[2]
            if folder not in folders and os.path.isdir(folder):
                folders.append(folder)
    return folders


def Stage2(tmpFolders):
    """What the guest runs once it is in the host's root: its own mounts and udev, then the job."""
    binds = "".join(
        "mkdir -p %s && mount --bind /run/host-tmp/%s %s\n"
        % (shlex.quote(folder), shlex.quote(folder[len("/tmp/"):]), shlex.quote(folder))
        for folder in tmpFolders)
    return f"""#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs -o mode=1777 shm /dev/shm
mount -t tmpfs -o mode=0755 run /run
mkdir /run/host-tmp
mount --bind /tmp /run/host-tmp
mount -t tmpfs -o mode=1777 tmp /tmp
{binds}umount -l /run/host-tmp
hostname frameinput-guest
# The uinput devices of the tests (named "frameinput ...") send exact button transitions, which
# libinput's debouncing would hold back on a timer, past any barrier.
mkdir -p /etc/libinput
cat >/etc/libinput/local-overrides.quirks <<'EOF'
[frameinput uinput devices]
MatchName=frameinput *
ModelBouncingKeys=1
EOF
/lib/systemd/systemd-udevd --daemon
modprobe -a {GUEST_MODULES}
udevadm trigger --action=add --subsystem-match=input --subsystem-match=virtio-ports
udevadm settle --timeout=60
sh {SHARE}/job.sh >{SHARE}/output 2>&1
echo $? >{SHARE}/status.new
mv {SHARE}/status.new {SHARE}/status
sync
poweroff -f
"""


def SetupScript(setup):
    if setup == "x11":
        return f"""Xorg :0 -config {shlex.quote(XORG_CONF)} -noreset -nolisten tcp -logfile /tmp/Xorg.0.log \\
    >/tmp/Xorg.out 2>&1 &
for attempt in $(seq 200); do [ -S /tmp/.X11-unix/X0 ] && break; sleep 0.1; done
[ -S /tmp/.X11-unix/X0 ] || {{ echo "X.org did not start:"; tail -n 20 /tmp/Xorg.0.log; exit 1; }}
export DISPLAY=:0
"""
    if setup == "sway":
        return f"""seatd -u nobody -g nogroup >/tmp/seatd.log 2>&1 &
mkdir -m 0700 /tmp/sway && chown 65534:65534 /tmp/sway
cat >/tmp/sway/config <<'EOF'
{SWAY_CONFIG}EOF
for attempt in $(seq 100); do [ -S /run/seatd.sock ] && break; sleep 0.1; done
env -i PATH=/usr/bin:/bin HOME=/tmp/sway XDG_RUNTIME_DIR=/tmp/sway \\
    WLR_BACKENDS=headless,libinput LIBSEAT_BACKEND=seatd WLR_RENDERER=pixman \\
    setpriv --reuid=65534 --regid=65534 --clear-groups sway --config /tmp/sway/config \\
    >/tmp/sway/sway.log 2>&1 &
for attempt in $(seq 300); do [ -S /tmp/sway/wayland-1 ] && break; sleep 0.1; done
[ -S /tmp/sway/wayland-1 ] || {{ echo "sway did not start:"; tail -n 20 /tmp/sway/sway.log; exit 1; }}
export XDG_RUNTIME_DIR=/tmp/sway WAYLAND_DISPLAY=wayland-1
"""
    return ""


def JobScript(options, command):
    uid, _, gid = options.user.partition(":")
    gid = gid or uid
    variables = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "FRAMEINPUT_GUEST": "1",
                 "FRAMEINPUT_GUEST_QMP": "/dev/virtio-ports/" + QMP_PORT, "HOME": "/tmp"}
    if "FRAMEINPUT_REQUIRE_COMPONENTS" in os.environ:
        variables["FRAMEINPUT_REQUIRE_COMPONENTS"] = os.environ["FRAMEINPUT_REQUIRE_COMPONENTS"]
    for assignment in options.env:
        name, _, value = assignment.partition("=")
        variables[name] = value
    lines = ["set -e"]
    lines += ["export %s=%s" % (name, shlex.quote(value)) for name, value in variables.items()]
    lines.append(SetupScript(options.setup))
    lines.append("cd " + shlex.quote(os.getcwd()))
    lines.append("set +e")
    run = " ".join(shlex.quote(word) for word in command)
    if uid != "0":
        run = "setpriv --reuid=%s --regid=%s --clear-groups -- %s" % (uid, gid, run)
    lines.append(run)
    return "\n".join(lines) + "\n"


class CSlot:
    """One of two lock files in a folder: at most two guests run at a time."""

    def __init__(self, folder):
        self.m_file = None
        if folder is None:
            return
        os.makedirs(folder, exist_ok=True)
        while self.m_file is None:
            for index in range(2):
                candidate = open(os.path.join(folder, "slot-%d.lock" % index), "w")
                try:
                    fcntl.flock(candidate, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    self.m_file = candidate
                    break
                except BlockingIOError:
                    candidate.close()
            else:
                time.sleep(0.5)

    def Release(self):
        if self.m_file is not None:
            self.m_file.close()


class CQmpRelay(threading.Thread):
    """Copies QMP commands from the guest's port to QEMU's monitor, and each reply back."""

    def __init__(self, monitorPath, portPath):
        super().__init__(daemon=True)
        self.m_monitorPath = monitorPath
        self.m_portPath = portPath

    @staticmethod
    def Connect(path, deadline):
        while time.monotonic() < deadline:
            connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                connection.connect(path)
                return connection
            except OSError:
                connection.close()
                time.sleep(0.05)
        return None

    def run(self):
        deadline = time.monotonic() + 30
        monitor = self.Connect(self.m_monitorPath, deadline)
        port = self.Connect(self.m_portPath, deadline)
        if monitor is None or port is None:
            return
        monitorLines = monitor.makefile("rwb")
        portLines = port.makefile("rwb")
        monitorLines.readline()
        monitorLines.write(b'{"execute":"qmp_capabilities"}\n')
        monitorLines.flush()
        self.Reply(monitorLines)
        for command in portLines:
            if not command.strip():
                continue
            monitorLines.write(command)
            monitorLines.flush()
            reply = self.Reply(monitorLines)
            if reply is None:
                return
            portLines.write(reply)
            portLines.flush()

    @staticmethod
    def Reply(lines):
        for line in lines:
            message = json.loads(line)
            if "return" in message or "error" in message:
                return line
        return None


def SetDeathSignal():
    # The guest goes with the runner, however the runner ends.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)


def QemuCommand(options, kernel, initramfs, run):
    command = [
        options.qemu, "-accel", "tcg", "-cpu", "max", "-M", "q35,i8042=off,vmport=off",
        "-m", "1024", "-smp", str(options.cpus), "-display", "none", "-vga", "none",
        "-nodefaults", "-no-reboot", "-kernel", kernel, "-initrd", initramfs,
        # tsc=reliable: clocks read the TSC through the vDSO, as on real hardware, not TCG's HPET.
        "-append", "console=ttyS0 panic=-1 quiet loglevel=3 rdinit=/init tsc=reliable",
        "-chardev", "file,id=console,path=" + os.path.join(run, "console.log"),
        "-serial", "chardev:console",
        "-virtfs", "local,path=/,mount_tag=hostroot,security_model=none,readonly=on,"
                   "multidevs=remap",
        "-virtfs", "local,path=%s,mount_tag=run,security_model=none,multidevs=remap"
                   % os.path.join(run, "share"),
        "-qmp", "unix:%s,server=on,wait=off" % os.path.join(run, "qmp.sock"),
        "-device", "virtio-serial-pci",
        "-chardev", "socket,id=qmpport,path=%s,server=on,wait=off"
                    % os.path.join(run, "port.sock"),
        "-device", "virtserialport,chardev=qmpport,name=" + QMP_PORT,
        "-device", "qemu-xhci,id=xhci",
    ]
    for device in options.device:
        command += ["-device", device]
    return command


def ConsoleTail(run, lines=30):
    try:
        with open(os.path.join(run, "console.log"), "rb") as console:
            text = console.read().decode(errors="replace")
    except OSError:
        return "(no console output)"
    return "\n".join("  | " + line for line in text.splitlines()[-lines:])


def Boot(options, kernel, initramfs, run, deadline):
    """Boots the guest and waits for it to power off: True, or False where its init never ran."""
    share = os.path.join(run, "share")
    console = os.path.join(run, "console.log")
    for stale in ["qmp.sock", "port.sock", "console.log"]:
        if os.path.exists(os.path.join(run, stale)):
            os.unlink(os.path.join(run, stale))
    qemu = subprocess.Popen(QemuCommand(options, kernel, initramfs, run),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, preexec_fn=SetDeathSignal)
    CQmpRelay(os.path.join(run, "qmp.sock"), os.path.join(run, "port.sock")).start()
    started = time.monotonic()
    initRan = False
    try:
        while qemu.poll() is None:
            if not initRan:
                try:
                    with open(console, "rb") as log:
                        initRan = INIT_MARK in log.read()
                except OSError:
                    pass
                if not initRan and time.monotonic() - started > INIT_TIMEOUT:
                    return False
            if time.monotonic() > deadline:
                Fail("the guest did not finish within %d s; killed. Its console:\n%s"
                     % (options.timeout, ConsoleTail(run)))
            time.sleep(0.2)
    finally:
        if qemu.poll() is None:
            qemu.kill()
        qemu.wait()
    if not os.path.exists(os.path.join(share, "status")):
        output = qemu.stdout.read().decode(errors="replace").strip()
        Fail("the guest stopped before its command finished%s. Its console:\n%s"
             % (" (qemu: %s)" % output if output else "", ConsoleTail(run)))
    return True


def SkipMessages(output):
    """The message of each skipped test, from GoogleTest's output (its JSON has none)."""
    messages, current, lines = {}, None, None
    for line in output.splitlines():
        if line.startswith("[ RUN      ] "):
            current, lines = line[len("[ RUN      ] "):].strip(), []
        elif line.startswith("[  SKIPPED ] ") and current is not None:
            messages[current] = " ".join(lines).strip()
            current = None
        elif current is not None:
            lines.append(line)
    # The message follows "FILE:LINE: Skipped".
    return {name: text.split(": Skipped", 1)[-1].strip() for name, text in messages.items()}


def CheckGtest(path, output):
    """Every test passed, or was a check not applicable on its fixture: (ok, report)."""
    try:
        with open(path) as results:
            report = json.load(results)
    except (OSError, ValueError) as error:
        return False, "no GoogleTest results (%s)" % error
    messages = SkipMessages(output)
    failed, notApplicable, skipped = [], [], []
    for suite in report.get("testsuites", []):
        for test in suite.get("testsuite", []):
            name = "%s.%s" % (test.get("classname"), test.get("name"))
            if test.get("failures"):
                failed.append(name)
            elif test.get("result") == "SKIPPED":
                reason = messages.get(name, "")
                (notApplicable if reason.startswith(NOT_APPLICABLE) else skipped).append(
                    "%s: %s" % (name, reason or "skipped"))
    lines = []
    if notApplicable:
        lines.append("not applicable (%d):" % len(notApplicable))
        lines += ["  " + line for line in notApplicable]
    if skipped:
        lines.append("skipped, which fails the run (%d):" % len(skipped))
        lines += ["  " + line for line in skipped]
    if failed:
        lines.append("failed (%d):" % len(failed))
        lines += ["  " + line for line in failed]
    return not failed and not skipped, "\n".join(lines)


def ParseOptions():
    parser = argparse.ArgumentParser(description="Runs a command inside a QEMU guest.")
    parser.add_argument("--device", action="append", default=[])
    parser.add_argument("--user", default="0")
    parser.add_argument("--setup", choices=["none", "x11", "sway"], default="none")
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--gtest", action="store_true")
    parser.add_argument("--timeout", type=int, default=900)
    # The processors this runner may use, as taskset or a container limits them.
    parser.add_argument("--cpus", type=int, default=2 if len(os.sched_getaffinity(0)) > 2 else 1)
    parser.add_argument("--slots")
    parser.add_argument("command", nargs="+")
    return parser.parse_args()


def main():
    options = ParseOptions()
    options.qemu = shutil.which("qemu-system-x86_64")
    if options.qemu is None:
        Missing("qemu-system-x86_64 not found (Debian: qemu-system-x86)")
    kernel = FindKernel()
    if kernel is None:
        Missing("no kernel image in /boot with its modules (Debian: linux-image-amd64)")
    if not os.access("/usr/bin/busybox", os.X_OK):
        Missing("no /usr/bin/busybox for the guest's initramfs (Debian: busybox-static)")
    image, version = kernel
    command = list(options.command)
    if options.gtest:
        command.append("--gtest_output=json:%s/gtest.json" % SHARE)

    slot = CSlot(options.slots)
    run = tempfile.mkdtemp(prefix="frameinput-guest-")
    # Ended by the caller (a CTest timeout): the guest dies with this process, the folder here.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    try:
        share = os.path.join(run, "share")
        os.mkdir(share)
        initramfs = os.path.join(run, "initramfs.cpio")
        BuildInitramfs(initramfs, version)
        with open(os.path.join(share, "stage2.sh"), "w") as script:
            script.write(Stage2(HostTmpFolders(options.command)))
        with open(os.path.join(share, "job.sh"), "w") as script:
            script.write(JobScript(options, command))
        deadline = time.monotonic() + options.timeout
        if not Boot(options, image, initramfs, run, deadline):
            print("run_in_guest: the guest's init did not start within %d s; booting it once "
                  "more. Its console:\n%s" % (INIT_TIMEOUT, ConsoleTail(run)), file=sys.stderr)
            if not Boot(options, image, initramfs, run, deadline):
                Fail("the guest's init did not start within %d s, twice" % INIT_TIMEOUT)
        with open(os.path.join(share, "output"), "rb") as output:
            text = output.read().decode(errors="replace")
        sys.stdout.write(text)
        with open(os.path.join(share, "status")) as status:
            code = int(status.read().strip() or "1")
        if options.gtest:
            ok, report = CheckGtest(os.path.join(share, "gtest.json"), text)
            if report:
                print(report)
            if code == 0 and not ok:
                code = 1
        sys.stdout.flush()
        return code
    finally:
        shutil.rmtree(run, ignore_errors=True)
        slot.Release()


if __name__ == "__main__":
    sys.exit(main())
