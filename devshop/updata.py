#!/usr/bin/python3
"""Stand-in for the outside updater "updata.exe" that the main program starts with the shop's date.

Copied (or linked) into the program directory as "updata.exe" (the name the main program starts
on every system: "updata" is the update folder beside it), it reads the shop's address from
"param.ini" beside it (section "main": `web`, and `httpport`, default 80), fetches the update
package /zadadirud/updata/updata.patchkit into "updata/updata.patchkit" of the program directory
and starts PatchKit from there with the date as its argument. When the package cannot be fetched
it starts the main program again instead, so the customer is not left without it.
"""

import os
import subprocess
import sys
import tempfile
import urllib.request

PACKAGE_PATH = '/zadadirud/updata/updata.patchkit'
PACKAGE_LIMIT = 256 << 20  # an update package is small; a reply without end is refused


def read_param(program_dir):
    """`web` and `httpport` of param.ini (GBK, INI): first occurrence wins, names without case."""
    values = {}
    section = None
    try:
        with open(os.path.join(program_dir, 'param.ini'), 'rb') as f:
            text = f.read(1 << 20).decode('gbk', 'replace')
    except OSError:
        return '', 80
    for line in text.splitlines():
        line = line.strip()
        if line.startswith('[') and line.endswith(']'):
            section = line[1:-1].strip().lower()
        elif '=' in line and section == 'main':
            key, _, value = line.partition('=')
            values.setdefault(key.strip().lower(), value.strip())
    digits = ''
    for ch in values.get('httpport', ''):
        if not ch.isdigit():
            break
        digits += ch
    return values.get('web', ''), int(digits) if digits else 80


def program(program_dir, name):
    return os.path.join(program_dir, name + ('.exe' if os.name == 'nt' else ''))


def start(path, args):
    subprocess.Popen([path] + args, cwd=os.path.dirname(path), start_new_session=True, stdin=subprocess.DEVNULL)


def fetch(host, port, target):
    url = 'http://%s%s%s' % (host, '' if port == 80 else ':%d' % port, PACKAGE_PATH)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    fd, tmp = tempfile.mkstemp(prefix='.updata-', dir=os.path.dirname(target))
    try:
        with os.fdopen(fd, 'wb') as out, urllib.request.urlopen(url, timeout=30) as reply:
            size = 0
            while True:
                block = reply.read(65536)
                if not block:
                    break
                size += len(block)
                if size > PACKAGE_LIMIT:
                    raise OSError('the package is larger than %d bytes' % PACKAGE_LIMIT)
                out.write(block)
        os.replace(tmp, target)
    except BaseException:
        os.unlink(tmp)
        raise


def main(argv):
    # The folder it was started from, links not resolved: the program directory it lies in.
    program_dir = os.path.dirname(os.path.abspath(argv[0]))
    date = argv[1] if len(argv) > 1 else ''
    host, port = read_param(program_dir)
    try:
        if not host:
            raise OSError('no shop host in param.ini')
        fetch(host, port, os.path.join(program_dir, 'updata', 'updata.patchkit'))
    except (OSError, ValueError) as e:
        print('updata: %s; starting the main program again' % e, file=sys.stderr)
        start(program(program_dir, 'Atrium'), [])
        return 1
    print('updata: package of %s fetched; starting PatchKit' % (date or 'an unknown date'), file=sys.stderr)
    start(program(program_dir, 'PatchKit'), [date or 'update'])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
