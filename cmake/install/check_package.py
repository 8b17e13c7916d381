#!/usr/bin/python3
"""The Debian package as a customer meets it: made from the build by scripts/package, installed
into a fresh root with dpkg, the installed Atrium started as its desktop entry says (under Xvfb,
against devshop) until the shop's product page has loaded, then removed again. Checks the files
the package lists, the dependencies it declares, and that nothing of it is left after removal.

Exits 77 (skipped) when the packaging tools are not installed (`scripts/deps --package`)."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
build = os.path.abspath(sys.argv[1])
prefix = "/opt/lumivane"

for tool in ("dpkg-deb", "dpkg-shlibdeps", "lintian", "appstreamcli", "desktop-file-validate", "xvfb-run"):
    if shutil.which(tool) is None:
        print(f"skipped: {tool} is not installed (scripts/deps --package)")
        sys.exit(77)

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


work = tempfile.mkdtemp(prefix="lv-package-")
try:
    out = os.path.join(work, "out")
    env = dict(os.environ, BUILD_DIR=build, PACKAGE_DIR=out, PACKAGE_SKIP_BUILD="1")
    subprocess.run([os.path.join(root, "scripts", "package")], env=env, check=True)
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    assert len(debs) == 1, debs
    deb = os.path.join(out, debs[0])
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout.strip()
    check(debs[0].startswith("lumivane_") and debs[0].endswith(f"_{arch}.deb"), f"package name {debs[0]}")

    # The dependencies: the libraries' packages and what the program needs beyond them, each one
    # a package of the distribution that apt can install.
    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True).stdout
    names = [d.strip().split(" ")[0] for d in depends.split(",") if d.strip()]
    for needed in ("libc6", "libqt6core6", "libqt6widgets6", "libqt6webenginewidgets6", "libcurl4",
                   "libminizip1", "fonts-wqy-microhei", "qt6-translations-l10n"):
        check(needed in names, f"Depends names {needed}: {depends}")
    simulate = subprocess.run(["apt-get", "-s", "install", deb], capture_output=True, text=True)
    check(simulate.returncode == 0, f"apt-get -s install resolves the dependencies:\n{simulate.stderr[-2000:]}")

    # A fresh root with an empty package database.
    fresh = os.path.join(work, "root")
    dpkgdir = os.path.join(fresh, "var", "lib", "dpkg")
    for d in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(dpkgdir, d))
    for f in ("status", "available"):
        open(os.path.join(dpkgdir, f), "w").close()
    dpkg = ["dpkg", f"--root={fresh}", "--force-not-root", "--force-depends", "--force-script-chrootless",
            "--log=/dev/null"]
    subprocess.run(dpkg + ["-i", deb], check=True, stdout=subprocess.DEVNULL)
    listed = set(subprocess.run(dpkg + ["-L", "lumivane"], capture_output=True, text=True, check=True).stdout.split())
    expected = {f"{prefix}/bin/{f}" for f in ("Atrium", "PatchKit", "ver_ctrl.ini", "fontsys.zel", "kovel.ico",
                                             "lumivane.package")}
    expected |= {f"{prefix}/lib/lib{f}.so" for f in ("LvPlatform", "LvCore", "LvUi", "DesignCore", "SendQueue",
                                                      "PrintDesk")}
    expected |= {"/usr/share/applications/lumivane-atrium.desktop", "/usr/share/metainfo/com.lumivane.Atrium.metainfo.xml",
                 "/usr/share/icons/hicolor/scalable/apps/lumivane-atrium.svg", "/usr/share/doc/lumivane/copyright"}
    expected |= {f"/usr/share/icons/hicolor/{s}x{s}/apps/lumivane-atrium.png" for s in (16, 22, 24, 32, 48, 64, 128, 256)}
    check(expected <= listed, f"the package lists {sorted(expected - listed)}")
    check(not any(p.startswith(f"{prefix}/include") or p.endswith(".a") for p in listed), "no development files")

    # The desktop entry starts the installed Atrium with no argument.
    entry = open(os.path.join(fresh, "usr/share/applications/lumivane-atrium.desktop"), encoding="utf-8").read()
    exec_line = [line for line in entry.splitlines() if line.startswith("Exec=")]
    check(exec_line == [f"Exec={prefix}/bin/Atrium"], f"desktop entry Exec: {exec_line}")

    # devshop, and the installed program's settings naming it.
    shop_root = os.path.join(work, "shop")
    data = os.path.join(work, "data") + "/"
    os.makedirs(data)
    shop = subprocess.Popen(["/usr/bin/python3", os.path.join(root, "devshop", "shop.py"), "--root", shop_root],
                            stdout=subprocess.PIPE, text=True)
    try:
        ports = json.loads(shop.stdout.readline())
        http = ports["http_port"]
        program = os.path.join(fresh, prefix.lstrip("/"), "bin")
        param = os.path.join(program, "param.ini")
        with open(param, "wb") as f:
            f.write(f"[main]\r\nweb=127.0.0.1\r\nwebport={http}\r\nhttpport={http}\r\nworkpath={data}\r\n".encode())
        base = f"http://127.0.0.1:{http}"
        urllib.request.urlopen(f"{base}/__devshop/clearlog").read()

        # The customer is not the superuser: run as an ordinary user (nobody) for whom the
        # installed tree, like a real package's, cannot be written.
        as_user = []
        mine = [os.path.join(work, d) for d in ("runtime", "config", "cache", "home")]
        for d in mine:
            os.makedirs(d, mode=0o700)
        if os.geteuid() == 0:
            os.chmod(work, 0o755)
            for d in mine + [data]:
                os.chown(d, 65534, 65534)
            as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        run_env = dict(os.environ, XDG_RUNTIME_DIR=mine[0], XDG_CONFIG_HOME=mine[1], XDG_CACHE_HOME=mine[2],
                       HOME=mine[3], QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu", QTWEBENGINE_DISABLE_SANDBOX="1")
        run_env.pop("QT_QPA_PLATFORM", None)
        run_env.pop("XAUTHORITY", None)
        atrium = subprocess.Popen(as_user + ["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24",
                                             os.path.join(fresh, prefix.lstrip("/"), "bin", "Atrium")],
                                  env=run_env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                  start_new_session=True)
        loaded = False
        deadline = time.monotonic() + 90
        while time.monotonic() < deadline and atrium.poll() is None:
            log = urllib.request.urlopen(f"{base}/__devshop/log").read().decode("utf-8")
            if any("mainproduct.asp" in json.loads(line).get("path", "").lower() for line in log.splitlines() if line):
                loaded = True
                break
            time.sleep(0.5)
        early = atrium.poll()
        os.killpg(atrium.pid, signal.SIGTERM)
        output = atrium.communicate(timeout=30)[0]
        check(loaded, f"the installed Atrium loaded the product page (ended early: {early}):\n{output[-3000:]}")
    finally:
        shop.terminate()
        shop.wait(timeout=30)

    # Removal leaves nothing of the package; what the test itself wrote goes first.
    os.remove(param)
    subprocess.run(dpkg + ["-r", "lumivane"], check=True, stdout=subprocess.DEVNULL)
    left = [os.path.join(d, f) for d, _, fs in os.walk(os.path.join(fresh, "opt")) for f in fs]
    left += [p for p in expected if os.path.lexists(os.path.join(fresh, p.lstrip("/")))]
    check(not left, f"left after removal: {left}")
    check(not os.path.exists(os.path.join(fresh, prefix.lstrip("/"))), "the program folder is gone after removal")
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    sys.exit(1)
print("package: made, installed, ran to the product page and removed cleanly")
