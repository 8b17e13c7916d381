#!/usr/bin/python3
"""devshop: the local shop server that the client is tested and demonstrated against.

One process serves the shop's web pages, file downloads and form-post endpoints over HTTP and
an FTP account for uploads. On start it prints one JSON line with the ports it bound, then
serves until it gets SIGTERM or SIGINT (or, with --exit-on-stdin-eof, until its standard input
closes). See README.md beside this file for every URL, reply format and fault switch.
"""

import argparse
import datetime
import fnmatch
import hashlib
import html
import json
import logging
import os
import re
import secrets
import shutil
import signal
import socket
import stat
import string
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_content  # noqa: E402
import scramble  # noqa: E402

import warnings  # noqa: E402

with warnings.catch_warnings():
    warnings.simplefilter('ignore', DeprecationWarning)  # asynchat, which pyftpdlib is built on
    import asynchat  # noqa: E402
from pyftpdlib.authorizers import DummyAuthorizer  # noqa: E402
from pyftpdlib.filesystems import AbstractedFS, FilesystemError  # noqa: E402
from pyftpdlib.handlers import BufferedIteratorProducer, DTPHandler, FTPHandler  # noqa: E402
from pyftpdlib.ioloop import IOLoop, RetryError  # noqa: E402
from pyftpdlib.servers import FTPServer  # noqa: E402

FTP_USER = 'kovel'
DEFAULT_UPDATE_DATE = '2018-11-08'
TEST_USERS = {'tester': {'password': '123456', 'balance': 1000.0}, 'poor': {'password': '123456', 'balance': 1.0}}
# Store accounts of shop installations: store id -> password (the print catalogue asks for them).
STORES = {'1': 'kovel'}
PRICE_PER_ITEM = 12.5
LOG_BODY_LIMIT = 65536
DELIVERY_CODE = '2'
EDIT_MODES = (b'0', b'1', b'8')
# One ptlist item: a code without ':' or '|', a count, a number with optional decimals, then '|'.
PTLIST = re.compile(rb'(?:[^:|]+:[0-9]+:[0-9]+(?:\.[0-9]+)?\|)+')


# ---------------------------------------------------------------- text helpers

def decode_text(data):
    """Text sent by a browser (pages, log entries): UTF-8 when it is valid UTF-8, else GBK (GB18030)."""
    try:
        return data.decode('utf-8')
    except UnicodeDecodeError:
        return data.decode('gb18030', 'replace')


def gbk_text(data):
    """A form value as the shop reads it: GBK, with no guessing."""
    return data.decode('gbk', 'replace')


def wire_quote(data):
    """Bytes as printable text: bytes above 0x7e and controls %-escaped, existing escapes kept."""
    return urllib.parse.quote(data, safe="/?&=%:|;,!+~#@*'()$[]\\-_.")


def form_unquote(data):
    """What a form decoder makes of one field: '+' is a blank, '%XX' the byte XX."""
    return urllib.parse.unquote_to_bytes(data.replace(b'+', b' '))


def form_pairs(data):
    """Form body or query as a form decoder reads it: (name, value) byte pairs in order, repeats kept,
    empty parts skipped, a part without '=' an empty value."""
    out = []
    for part in data.split(b'&'):
        if part:
            key, _sep, value = part.partition(b'=')
            out.append((form_unquote(key), form_unquote(value)))
    return out


def parse_form(data):
    """Form body or query: key (lower case) -> raw bytes value, decoded as a form decoder does
    (so a '+' the client means must arrive as %2B)."""
    out = {}
    for part in data.split(b'&'):
        if not part:
            continue
        key, _sep, value = part.partition(b'=')
        key = form_unquote(key).decode('latin-1').lower()
        if key not in out:
            out[key] = form_unquote(value)
    return out


def is_form_type(value):
    """Content-Type of a form post; parameters such as a charset may follow."""
    return value.split(';', 1)[0].strip().lower() == 'application/x-www-form-urlencoded'


def known_account(shop, code):
    with shop.lock:
        return code in shop.users


def safe_segments(parts):
    """Rejects names that would leave their folder. A segment is already split at '/', so one that
    still holds a '/' came from an escaped '%2f' and could climb out ('..%2f..')."""
    for p in parts:
        if p in (b'.', b'..') or b'\0' in p or b'/' in p:
            return None
    return parts


# ---------------------------------------------------------------- shared state

class Faults:
    """Fault switches set by tests. Each has a value, an optional path prefix it applies to and an
    optional count after which it clears itself (0 = until cleared)."""

    def __init__(self):
        self._lock = threading.Lock()
        self._items = {}

    def set(self, name, value, path='', times=0):
        with self._lock:
            if value == '':
                self._items.pop(name, None)
            else:
                self._items[name] = {'value': value, 'path': path, 'times': times}

    def clear(self):
        with self._lock:
            self._items.clear()

    def snapshot(self):
        with self._lock:
            return {k: dict(v) for k, v in self._items.items()}

    def get(self, name, path=None, consume=True):
        with self._lock:
            item = self._items.get(name)
            if item is None:
                return None
            if item['path'] and (path is None or not path.lower().startswith(item['path'].lower())):
                return None
            if consume and item['times'] > 0:
                item['times'] -= 1
                if item['times'] == 0:
                    del self._items[name]
            return item['value']


class RequestLog:
    def __init__(self):
        self._lock = threading.Lock()
        self._entries = []
        self._seq = 0

    def add(self, entry):
        with self._lock:
            self._seq += 1
            entry['seq'] = self._seq
            entry['time'] = round(time.time(), 3)
            self._entries.append(entry)
            if len(self._entries) > 20000:
                del self._entries[:1000]

    def since(self, seq):
        with self._lock:
            return [e for e in self._entries if e['seq'] > seq]

    def clear(self):
        with self._lock:
            self._entries.clear()


class Shop:
    def __init__(self, root, host, ftp_password, upload_dir=None, literal_backslash=False, account=None):
        self.root = os.path.abspath(root)
        self.broot = os.fsencode(self.root)
        self.www = os.path.join(self.broot, b'www')
        self.upload = os.fsencode(os.path.abspath(upload_dir)) if upload_dir else os.path.join(self.broot, b'upload')
        # As on a Unix FTP server: "\" is a character of the name, not a folder separator.
        self.literal_backslash = literal_backslash
        # What the account reply names instead of this server's own FTP account (another server).
        self.account = dict(account or {})
        self.download = os.path.join(self.broot, b'download')
        for d in (self.upload, self.download):
            os.makedirs(d, exist_ok=True)
        self.host = host
        self.ftp_user = FTP_USER
        self.ftp_password = ftp_password
        self.faults = Faults()
        self.log = RequestLog()
        self.lock = threading.Lock()
        self.users = {k: dict(v) for k, v in TEST_USERS.items()}
        self.orders = []  # successful logins in the order they came, newest last
        self.refused = []  # orders refused because they left out products of their basket
        self.serial = 0
        self.http_port = 0
        self.ftp_port = 0

    def reset(self):
        """Back to the state of a fresh start (files on disk stay)."""
        self.faults.clear()
        self.log.clear()
        with self.lock:
            self.users = {k: dict(v) for k, v in TEST_USERS.items()}
            self.orders = []
            self.refused = []

    def find_order(self, run):
        """The latest order with that run number (call with the lock held)."""
        for order in reversed(self.orders):
            if order['runno'] == run:
                return order
        return None

    def new_run_number(self):
        """Date of today followed by a six-digit counter kept under the root across restarts."""
        with self.lock:
            path = os.path.join(self.broot, b'runno.txt')
            try:
                with open(path) as f:
                    n = int(f.read().strip() or 0)
            except (OSError, ValueError):
                n = 0
            n = n % 999999 + 1
            with open(path, 'w') as f:
                f.write(str(n))
            return datetime.date.today().strftime('%Y%m%d') + '%06d' % n

    def remote_path(self, name):
        """A remote name of the upload protocol ('\\' separated, GBK bytes) -> path under upload/.
        With literal backslashes only '/' separates folders, as the FTP server then stores them."""
        if not self.literal_backslash:
            name = name.replace(b'\\', b'/')
        parts = [p for p in name.split(b'/') if p]
        if not parts or safe_segments(parts) is None:
            return None
        return os.path.join(self.upload, *parts)

    def www_file(self, target):
        """URL path (raw bytes, maybe %-escaped) -> existing file under www/, or None."""
        parts = [urllib.parse.unquote_to_bytes(p) for p in target.split(b'/') if p]
        if not parts or safe_segments(parts) is None:
            return None
        # Byte for byte: names are stored in GBK, and a name sent in UTF-8 is another name.
        path = os.path.join(self.www, *parts)
        return path if os.path.isfile(path) else None

    def account_reply(self):
        """host, user, password (plain) and port that GetServerInfo.asp names."""
        a = self.account
        return (a.get('host') or self.host, a.get('user') or self.ftp_user, a.get('password') or self.ftp_password,
                int(a.get('port') or self.ftp_port))

    def info(self):
        host, user, _password, port = self.account_reply()
        return {'http_port': self.http_port, 'ftp_port': self.ftp_port, 'ftp_user': self.ftp_user,
                'ftp_password': self.ftp_password, 'root': self.root,
                'upload_root': os.fsdecode(self.upload), 'host': self.host,
                'account_host': host, 'account_port': port, 'account_user': user,
                'literal_backslash': self.literal_backslash}


# ---------------------------------------------------------------- pages

class BadParameter(Exception):
    """A page request whose parameter the shop refuses; answered with the error page (400)."""

    def __init__(self, name):
        super().__init__(name)
        self.name = name


def error_page(name):
    body = '<h2>错误</h2>\r\n<p id="shop-error">参数错误: %s</p>' % html.escape(name)
    return page('错误', body)


def valid_run_number(runno):
    if runno == b'00':
        return True
    if not re.fullmatch(rb'[0-9]{8,}', runno):
        return False
    try:
        datetime.date(int(runno[0:4]), int(runno[4:6]), int(runno[6:8]))
    except ValueError:
        return False
    return True


def check_order_query(query):
    """The order parameters of the login pages as the shop checks them; raises BadParameter naming
    the first one that is missing or malformed."""
    checks = (('ptlist', PTLIST.fullmatch), ('editmode', lambda v: v in EDIT_MODES), ('runno', valid_run_number),
              ('memo', lambda v: True))
    for name, valid in checks:
        if name not in query or not valid(query[name]):
            raise BadParameter(name)


def page(title, body, script=''):
    text = ('<!DOCTYPE html>\r\n<html><head><meta http-equiv="Content-Type" content="text/html; charset=gbk">'
            '<title>%s</title><style>body{font-family:sans-serif;font-size:14px}td,th{padding:4px 10px}'
            '</style></head>\r\n<body>\r\n%s\r\n%s</body></html>\r\n' % (html.escape(title), body, script))
    return text.encode('gbk', 'xmlcharrefreplace')


def attribute(text):
    """An attribute value that the HTML parser gives back exactly: line breaks and other controls as
    character references, which the parser does not normalise as it does raw ones."""
    return re.sub('[\x01-\x1f\x7f]', lambda m: '&#%d;' % ord(m.group()), html.escape(text, quote=True))


def auto_click(element_id):
    return ('<script>window.addEventListener("load", function () { setTimeout(function () {'
            ' var a = document.getElementById("%s"); if (a) a.click(); }, 50); });</script>\r\n' % element_id)


def ptlist_amount(ptlist):
    total = 0.0
    for item in ptlist.split('|'):
        if not item:
            continue
        fields = item.split(':')
        try:
            count = int(fields[1]) if len(fields) > 1 else 1
        except ValueError:
            count = 1
        total += PRICE_PER_ITEM * max(1, count)
    return total


def main_product_page(shop, query, path):
    rows = []
    for code, w, h, tpid, name, kind, tpath, tsub in make_content.PRODUCTS:
        run = shop.new_run_number()
        link = '#openframe|%s|%s|%s|%s|%s|%s|%s|%s|%s|' % (code, run, w, h, tpid, name, kind, tpath, tsub)
        rows.append('<tr><td>%s</td><td>%s x %s</td><td>%s</td><td><a id="prod-%s" href="%s">开始制作</a></td></tr>'
                    % (html.escape(name), w, h, kind, code, html.escape(link, quote=True)))
    # The same album once more without a product code: the client then uses the template id.
    code, w, h, tpid, name, kind, tpath, tsub = make_content.PRODUCTS[0]
    link = '#openframe||%s|%s|%s|%s|%s|%s|%s|%s|' % (shop.new_run_number(), w, h, tpid, name, kind, tpath, tsub)
    rows.append('<tr><td>%s(模板编号)</td><td>%s x %s</td><td>%s</td><td><a id="prod-nocode" href="%s">开始制作</a>'
                '</td></tr>' % (html.escape(name), w, h, kind, html.escape(link, quote=True)))
    commands = [('localorder', '未完成的订单'), ('uploadselffile', '上传设计好的文件包'), ('systemset', '系统设置'),
                ('delhdata', '清理历史数据'), ('about', '关于')]
    cmd_links = ' | '.join('<a id="cmd-%s" href="#%s">%s</a>' % (c, c, t) for c, t in commands)
    body = ('<h2>产品中心</h2>\r\n<p>%s</p>\r\n<table border="1" cellspacing="0"><tr><th>产品</th><th>尺寸(寸)</th>'
            '<th>类别</th><th></th></tr>\r\n%s\r\n</table>' % (cmd_links, '\r\n'.join(rows)))
    return page('产品中心', body)


def package_page(shop, query, path):
    filename = decode_text(query.get('filename', b''))
    links = []
    for pid, plist, caption in make_content.PACKAGES:
        links.append('<li><a id="pkg-%s" href="#selfupfile|%s|%s">%s</a></li>'
                     % (pid, pid, html.escape(plist, quote=True), html.escape(caption)))
    body = ('<h2>选择设计包对应的产品</h2>\r\n<p>文件: <span id="filename">%s</span></p>\r\n<ul>%s</ul>'
            % (html.escape(filename), '\r\n'.join(links)))
    pick = shop.faults.get('auto_select', path)
    script = ''
    if pick:
        script = auto_click('pkg-' + (pick if pick != '1' else make_content.PACKAGES[0][0]))
    return page('选择产品', body, script)


LOGIN_FIELDS = ('ptlist', 'editmode', 'runno', 'memo', 'errorstatus')


def login_page(shop, query, path):
    check_order_query(query)
    # The values go on to sendorder.asp as they came: hidden fields of a GET form that the browser
    # sends in GBK, the page's charset (errorstatus only when it was given).
    fields = {k: gbk_text(query[k]) for k in LOGIN_FIELDS if k in query}
    hidden = ''.join('<input type="hidden" name="%s" value="%s">' % (k, attribute(v)) for k, v in fields.items())
    body = ('<h2>下单登录</h2>\r\n<table><tr><td>订单号</td><td id="runno">%s</td></tr>'
            '<tr><td>产品</td><td id="ptlist">%s</td></tr><tr><td>备注</td><td id="memo">%s</td></tr></table>\r\n'
            '<form id="login" method="get" action="sendorder.asp" accept-charset="gbk">%s'
            '帐号 <input name="user" value="tester"> 密码 <input name="password" type="password" value="123456">'
            ' <input id="submit" type="submit" value="登录"></form>'
            % (html.escape(fields['runno']), html.escape(fields['ptlist']), html.escape(fields['memo']), hidden))
    script = ''
    if shop.faults.get('auto_login', path):
        script = auto_click('submit')
    return page('下单登录', body, script)


def read_spf(path):
    """An uploaded edit file (GBK INI) as {section: {key: value}}, names lower-cased; None when absent."""
    try:
        with open(path, 'rb') as f:
            text = f.read(1 << 20).decode('gbk', 'replace')
    except OSError:
        return None
    sections, current = {}, None
    for line in text.splitlines():
        line = line.strip()
        if line.startswith('[') and line.endswith(']'):
            current = sections.setdefault(line[1:-1].strip().lower(), {})
        elif current is not None and '=' in line:
            key, _sep, value = line.partition('=')
            current.setdefault(key.strip().lower(), value.strip())
    return sections


def missing_products(shop, runno, ptlist, editmode):
    """What an editor order leaves out: the kept products of its uploaded order summary that its
    ptlist does not carry (a designed product by its code, a print product by the items that end
    with its code), and products of the other kind than the edit mode (prints and designs are not
    one order). Empty when it carries every product, or when no summary was uploaded."""
    if editmode not in ('0', '1') or not re.fullmatch(r'[0-9]{8,}', runno):
        return []
    date = '%d-%d-%d' % (int(runno[0:4]), int(runno[4:6]), int(runno[6:8]))
    folder = ('%s\\%s\\' % (date, runno)).encode('gbk')
    summary_path = shop.remote_path(folder + b'orderinfo.spf')
    summary = read_spf(summary_path) if summary_path else None
    if not summary:
        return []
    codes = [item.split(':')[0] for item in ptlist.split('|') if item]
    missing = []
    try:
        count = int(summary.get('main', {}).get('pcount', '0'))
    except ValueError:
        count = 0
    for n in range(1, min(count, 1000) + 1):
        product = summary.get(str(n), {})
        if product.get('bvalue') != '1':
            continue
        pcode, makeid = product.get('pcode', ''), product.get('makeid', '')
        edit_path = shop.remote_path(folder + ('%s_%s.spf' % (pcode, makeid)).encode('gbk', 'replace'))
        edit = read_spf(edit_path) if edit_path else None
        is_print = bool(edit) and 'pcount' in edit.get('main', {})
        if is_print:
            carried = editmode == '1' and any(c.endswith(pcode) and len(c) > len(pcode) for c in codes)
        else:
            carried = editmode == '0' and pcode in codes
        if not carried:
            missing.append(product.get('pname') or pcode)
    return missing


def send_order_page(shop, query, path):
    check_order_query(query)
    user = gbk_text(query.get('user', b''))
    password = gbk_text(query.get('password', b''))
    ptlist = gbk_text(query['ptlist'])
    memo = gbk_text(query['memo'])
    editmode = gbk_text(query['editmode'])
    runno = gbk_text(query['runno'])
    amount = ptlist_amount(ptlist)
    paid_now = editmode != '8'  # designed products are paid at once, packages when they arrive
    forced = shop.faults.get('login_status', path)
    delivery = shop.faults.get('delivery_code', path) or DELIVERY_CODE
    cut_tail = shop.faults.get('toorder_tail', path) == 'cut'
    # An order that leaves out a product of its basket is a count error: nothing is charged.
    missing = missing_products(shop, runno, ptlist, editmode)
    if runno == '00':
        runno = shop.new_run_number()
    with shop.lock:
        account = shop.users.get(user)
        if account is None or account['password'] != password:
            checked = '1'
        elif missing:
            checked = '2'
            shop.refused.append({'runno': runno, 'ptlist': ptlist, 'editmode': editmode, 'missing': missing})
        elif paid_now and account['balance'] < amount:
            checked = '3'
        else:
            checked = '0'
        status = forced if forced is not None else checked
        shop.serial += 1
        serial = shop.serial
        if status == '0':
            # Only an order that passed the account checks is charged; a forced success is not.
            if checked == '0' and paid_now:
                account['balance'] -= amount
            shop.orders.append({'runno': runno, 'serial': serial, 'user': user, 'amount': amount,
                                'ptlist': ptlist, 'memo': memo, 'editmode': editmode, 'paid': paid_now})
    when = datetime.datetime.now().strftime('%Y-%m-%d%%20%H:%M:%S')
    link = '#toorder|%s|%d|%.2f|%s|%s|%s|%s' % (runno, serial, amount, user, delivery, when, status)
    if not cut_tail:
        link += '|'
    caption = '确认下单' if status == '0' else '返回'
    note = '' if status == '0' else '<p id="error">下单失败,状态 %s</p>' % html.escape(status)
    body = ('<h2>订单确认</h2>\r\n<table><tr><td>订单号</td><td>%s</td></tr><tr><td>金额</td><td>%.2f</td></tr>'
            '<tr><td>帐户</td><td>%s</td></tr><tr><td>产品</td><td>%s</td></tr><tr><td>备注</td><td id="memo">%s</td>'
            '</tr></table>\r\n%s<p><a id="toorder" href="%s">%s</a></p>'
            % (runno, amount, html.escape(user), html.escape(ptlist), html.escape(memo), note,
               html.escape(link, quote=True), caption))
    script = ''
    if shop.faults.get('auto_login', path):
        script = auto_click('toorder')
    # A busy shop: the order is recorded and charged as it arrives, the confirmation comes late.
    delay = shop.faults.get('send_delay_ms', path)
    if delay:
        time.sleep(int(delay) / 1000.0)
    return page('订单确认', body, script)


def account_page(shop, query, path):
    user = decode_text(query.get('user', b''))
    password = decode_text(query.get('password', b''))
    with shop.lock:
        account = shop.users.get(user)
        if account is not None and account['password'] == password:
            if path.endswith('recharge.asp'):
                try:
                    account['balance'] += max(0.0, float(decode_text(query.get('amount', b'0'))))
                except ValueError:
                    pass
            balance = account['balance']
            orders = [(o['runno'], o['amount']) for o in shop.orders if o['user'] == user]
        else:
            account = None
    if account is None:
        body = ('<h2>帐号管理</h2>\r\n<form method="get" action="clogin.asp">帐号 <input name="user" value="tester">'
                ' 密码 <input name="password" type="password" value="123456"> <input type="submit" value="登录"></form>')
        return page('帐号管理', body)
    rows = ''.join('<tr><td>%s</td><td>%.2f</td></tr>' % (r, a) for r, a in orders)
    body = ('<h2>帐号管理</h2>\r\n<p>帐户 %s, 余额 <span id="balance">%.2f</span> 元</p>\r\n'
            '<table border="1" cellspacing="0"><tr><th>订单号</th><th>金额</th></tr>%s</table>\r\n'
            '<h3>充值</h3><form method="get" action="recharge.asp"><input type="hidden" name="user" value="%s">'
            '<input type="hidden" name="password" value="%s">金额 <input name="amount" value="100">'
            ' <input type="submit" value="充值"></form>'
            % (html.escape(user), balance, rows, html.escape(user, quote=True), html.escape(password, quote=True)))
    return page('帐号管理', body)


def order_help_page(shop, query, path):
    return page('订单管理', '<h3>订单管理</h3><p>选中产品后可继续编辑或删除;全部完成后点击"下单"。</p>')


PAGES = {
    '/zadadirud/clientproduct/mainproduct.asp': main_product_page,
    '/zadadirud/selfpsfileup/selectzipproduct.asp': package_page,
    '/zadadirud/webif/userlogin.asp': login_page,
    '/zadadirud/webif/sendorder.asp': send_order_page,
    '/zadadirud/help/mainhelp.asp': order_help_page,
    '/zadadirud/cmanage/clogin.asp': account_page,
    '/zadadirud/cmanage/recharge.asp': account_page,
}


# ---------------------------------------------------------------- form endpoints

def r_update(shop, form):
    if 'dir' not in form:
        return 'status=1%'
    date = shop.faults.get('update_date') or DEFAULT_UPDATE_DATE
    return 'update=%s\n' % date


def r_catalogue(shop, form):
    store = gbk_text(form.get('storeid', b''))
    if store not in STORES or STORES[store] != gbk_text(form.get('password', b'')):
        return 'status=1%'
    try:
        with open(os.path.join(shop.broot, b'catalogue.ini'), 'rb') as f:
            text = f.read().decode('gbk')
    except OSError:
        return 'status=1%'
    lines = [ln for ln in text.splitlines() if ln.strip()]
    return '<br>'.join(lines) + '<br>status=0'


def r_account(shop, form):
    if 'usercode' in form:
        if not known_account(shop, gbk_text(form['usercode'])):
            return 'status=1%'
    elif not form.get('runnumber', b'').isdigit():
        return 'status=1%'
    host, user, password, port = shop.account_reply()
    return 'status=0%%host=%s%%user=%s%%password=%s%%port=%d%%' % (host, user, scramble.scramble(password), port)


def r_create_dir(shop, form):
    entries = [e for e in form.get('dirlist', b'').split(b';') if e.strip(b'\\/ ')]
    if not entries:
        return 'status=1%'
    for e in entries:
        path = shop.remote_path(e)
        if path is None:
            return 'status=1%'
        os.makedirs(path, exist_ok=True)
    return 'status=0%'


def r_file_size(shop, form):
    path = shop.remote_path(form.get('filename', b''))
    if path is None or not os.path.isfile(path):
        return 'status=1%filelong=0%'
    wrong = int(shop.faults.get('wrong_size') or 0)  # a size that is not the file's
    return 'status=0%%filelong=%d%%' % (os.path.getsize(path) + wrong)


def file_md5(path):
    h = hashlib.md5()
    with open(path, 'rb') as f:
        for block in iter(lambda: f.read(1 << 16), b''):
            h.update(block)
    return h


def r_file_md5(shop, form):
    path = shop.remote_path(form.get('dstfile', b''))
    if path is None or not os.path.isfile(path):
        return 'status=1%md5code=%'
    h = file_md5(path)
    if shop.faults.get('wrong_md5'):
        h.update(b'devshop')  # still 32 lower-case digits, just not the file's
    return 'status=0%%md5code=%s%%' % h.hexdigest()


def r_confirm(shop, form):
    forced = shop.faults.get('order_status')
    if forced is not None:
        return 'status=%s%%' % forced
    run = gbk_text(form.get('orderid', b''))
    if not run:
        return 'status=2%'
    with shop.lock:
        order = shop.find_order(run)
        if order is not None and not order['paid']:
            account = shop.users.get(order['user'])
            if account is not None:
                if account['balance'] < order['amount']:
                    return 'status=3%'
                account['balance'] -= order['amount']
            order['paid'] = True
    return 'status=1%'


def r_make_download(shop, form):
    src = shop.remote_path(form.get('srcfile', b''))
    dl = form.get('dlfile', b'')
    parts = [p for p in dl.replace(b'\\', b'/').split(b'/') if p]
    if src is None or not os.path.isfile(src) or not parts or safe_segments(parts) is None:
        return 'status=0%'
    folder = os.path.join(shop.download, *parts)
    os.makedirs(folder, exist_ok=True)
    name = os.path.basename(src).replace(b'\\', b'/').rsplit(b'/', 1)[-1]
    shutil.copyfile(src, os.path.join(folder, name))
    return 'status=1%'


FORMS = {
    '/zadadirud/updata/updata.asp': r_update,
    '/zadadirud/other/getproductini.asp': r_catalogue,
    '/zadadirud/clientupload/getserverinfo.asp': r_account,
    '/zadadirud/clientupload/createdir.asp': r_create_dir,
    '/zadadirud/clientupload/getfilesize.asp': r_file_size,
    '/zadadirud/clientupload/getfilemd5.php': r_file_md5,
    '/zadadirud/webif/selffiletoorder.asp': r_confirm,
    '/zadadirud/webif/createselfdlfile.asp': r_make_download,
}

# ---------------------------------------------------------------- update package (begin)
# The program data update: updata.asp names the shop's date, this package brings it. It is built
# on request, so that it always carries the date that updata.asp answers: a "ver_ctrl.ini" with
# that date and the copy list that puts it into the program directory. The stand-in updater
# "updata.py" fetches it and starts PatchKit.
import io  # noqa: E402
import zipfile  # noqa: E402

UPDATE_PACKAGE_PATH = '/zadadirud/updata/updata.patchkit'
UPDATE_ZIP_TIME = (2019, 1, 20, 0, 0, 0)


def update_package(shop):
    """The zip bytes of the update package; switch update_package: `broken` gives bytes that are
    no zip, `escape` adds a member whose name leaves the unpack folder."""
    date = shop.faults.get('update_date', consume=False) or DEFAULT_UPDATE_DATE
    kind = shop.faults.get('update_package', UPDATE_PACKAGE_PATH)
    if kind == 'broken':
        return b'PK\x03\x04 this is no update package'
    members = [('ver_ctrl.ini', ('[version_control]\r\nupdate=%s\r\n' % date).encode('gbk')),
               ('updata.ini', b'[idcount]\r\nidcount=1\r\n[1]\r\nsfile=ver_ctrl.ini\r\ndfile=ver_ctrl.ini\r\n')]
    if kind == 'escape':
        members.append(('../escaped.txt', b'outside'))
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data in members:
            info = zipfile.ZipInfo(name, UPDATE_ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    return buf.getvalue()
# ---------------------------------------------------------------- update package (end)

UPLOAD_PATH = '/zadadirud/clientupload/dbupload.asp'
HEADER_SIZE = 256
AGENT_TAG = b'Q-Tunnel'

CONTENT_TYPES = {'.html': 'text/html; charset=gbk', '.htm': 'text/html; charset=gbk', '.txt': 'text/plain',
                 '.ini': 'text/plain', '.jpg': 'image/jpeg', '.png': 'image/png', '.gif': 'image/gif',
                 '.bmp': 'image/bmp', '.zip': 'application/zip'}


# ---------------------------------------------------------------- HTTP

class Handler(BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    server_version = 'devshop/1.0'
    shop = None  # set by the server factory

    def log_message(self, fmt, *args):
        pass

    # --- plumbing

    def target_bytes(self):
        return self.path.encode('latin-1', 'replace')

    def split_target(self):
        raw = self.target_bytes()
        path, _sep, query = raw.partition(b'?')
        return path, query

    def read_body(self):
        """Whole request body (Content-Length or chunked)."""
        if self.headers.get('Transfer-Encoding', '').lower() == 'chunked':
            out = bytearray()
            while True:
                size = int(self.rfile.readline().split(b';')[0].strip() or b'0', 16)
                if size == 0:
                    while self.rfile.readline() not in (b'\r\n', b'\n', b''):
                        pass
                    return bytes(out)
                out += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get('Content-Length') or 0)
        return self.rfile.read(length) if length > 0 else b''

    def record(self, body=b'', extra=None):
        path, query = self.split_target()
        entry = {'proto': 'http', 'method': self.command, 'path': wire_quote(self.target_bytes()),
                 'path_text': decode_text(urllib.parse.unquote_to_bytes(path)),
                 'query_text': decode_text(urllib.parse.unquote_to_bytes(query)),
                 'query_fields': [[decode_text(k), decode_text(v)] for k, v in form_pairs(query)],
                 'user_agent': self.headers.get('User-Agent', ''),
                 'headers': [[k, v] for k, v in self.headers.items()],
                 'body_length': len(body) if extra is None or 'body_length' not in extra else extra['body_length'],
                 'body': body[:LOG_BODY_LIMIT].decode('latin-1'),
                 'body_text': decode_text(body[:LOG_BODY_LIMIT])}
        if extra:
            entry.update(extra)
        self.shop.log.add(entry)

    def reply(self, data, ctype='text/html; charset=gbk', status=200, headers=(), pad=0):
        """Answers `data`, followed by `pad` filler bytes that are sent, never held in memory."""
        delay = None if self.lpath.startswith('/__devshop/') else self.shop.faults.get('reply_delay_ms', self.lpath)
        if delay:
            time.sleep(int(delay) / 1000.0)
        self.send_response(status)
        self.send_header('Content-Type', ctype)
        self.send_header('Content-Length', str(len(data) + pad))
        self.send_header('Cache-Control', 'no-cache')
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command == 'HEAD':
            return
        try:
            self.wfile.write(data)
            filler = b'x' * 65536
            while pad > 0:
                self.wfile.write(filler[:pad])
                pad -= min(pad, len(filler))
        except OSError:  # the client stopped reading
            self.close_connection = True

    def text_reply(self, text, pad=0):
        self.reply(text.encode('gbk', 'replace'), pad=pad)

    def drop_connection(self):
        """Ends the connection at once, without a reply (a reset, as a crashed server's)."""
        self.close_connection = True
        try:
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b'\x01\x00\x00\x00\x00\x00\x00\x00')
            self.connection.close()
        except OSError:
            pass

    def forced_status(self):
        code = self.shop.faults.get('http_status', self.lpath)
        if code:
            self.reply(b'', 'text/plain', int(code))
            return True
        return False

    # --- verbs

    def do_GET(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def do_POST(self):
        self.dispatch()

    def dispatch(self):
        path, query = self.split_target()
        self.lpath = path.decode('latin-1').lower()
        if self.lpath.startswith('/__devshop/'):
            self.read_body()
            return self.control(self.lpath, parse_form(query))
        if self.lpath == UPLOAD_PATH and self.command == 'POST':
            return self.upload()
        body = self.read_body() if self.command == 'POST' else b''
        self.record(body)
        if self.forced_status():
            return
        if self.lpath in FORMS:
            # The shop reads its form fields from a form post's body only.
            if self.command != 'POST':
                return self.reply(b'status=1%', 'text/plain', 405, [('Allow', 'POST')])
            if not is_form_type(self.headers.get('Content-Type', '')):
                return self.reply(b'status=1%', 'text/plain', 415)
            form = parse_form(body)
            override = self.shop.faults.get('reply', self.lpath)
            text = override if override is not None else FORMS[self.lpath](self.shop, form)
            return self.text_reply(text, int(self.shop.faults.get('reply_pad', self.lpath) or 0))
        if self.lpath == UPDATE_PACKAGE_PATH and self.command in ('GET', 'HEAD'):  # update package
            return self.reply(update_package(self.shop), 'application/zip')
        if self.lpath in PAGES:
            try:
                return self.reply(PAGES[self.lpath](self.shop, parse_form(query), self.lpath))
            except BadParameter as e:
                return self.reply(error_page(e.name), status=400)
        self.serve_file(path)

    def serve_file(self, path):
        f = self.shop.www_file(path)
        if f is None:
            return self.reply(b'<h1>404</h1>', status=404)
        faults = self.shop.faults
        no_length = faults.get('no_content_length', self.lpath)
        cut = faults.get('cut_after', self.lpath)
        slow = faults.get('slow_ms', self.lpath)
        chunk = int(faults.get('slow_chunk', consume=False) or 1024) if slow else 65536
        size = os.path.getsize(f)
        self.send_response(200)
        self.send_header('Content-Type', CONTENT_TYPES.get(os.path.splitext(f)[1].decode().lower(),
                                                           'application/octet-stream'))
        if no_length:
            self.send_header('Connection', 'close')
            self.close_connection = True
        else:
            self.send_header('Content-Length', str(size))
        self.send_header('Cache-Control', 'no-cache')
        self.end_headers()
        if self.command == 'HEAD':
            return
        limit = size if cut is None else min(size, int(cut))
        sent = 0
        with open(f, 'rb') as fh:
            while sent < limit:
                if slow:
                    time.sleep(int(slow) / 1000.0)
                block = fh.read(min(chunk, limit - sent))
                if not block:
                    break
                try:
                    self.wfile.write(block)
                    self.wfile.flush()
                except OSError:
                    self.close_connection = True
                    return
                sent += len(block)
        if cut is not None:
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def upload(self):
        """dbupload.asp: a 256-byte frame header, then the file's bytes; stored under upload/."""
        shop = self.shop
        if self.headers.get('Transfer-Encoding', '').lower() == 'chunked':
            # The shop's upload page reads a body of declared length only.
            self.record(b'', {'body_length': -1, 'upload_stored': False})
            self.close_connection = True
            return self.reply(b'status=1%', 'text/plain', 411)
        declared = int(self.headers.get('Content-Length') or 0)
        head = self.rfile.read(min(HEADER_SIZE, declared)) if declared > 0 else b''
        digits = head[0:10].split(b'\0')[0]
        name = head[18:254].split(b'\0')[0]
        tag = head[10:18]
        extra = {'body_length': declared, 'upload_name': wire_quote(name), 'upload_name_text': decode_text(name),
                 'upload_tag': tag.decode('latin-1'), 'upload_count': digits.decode('latin-1')}
        target = shop.remote_path(name) if len(head) == HEADER_SIZE else None
        ok = target is not None and tag == AGENT_TAG and digits.isdigit()
        remaining = max(0, declared - len(head))
        # Faults of the body: counted in body bytes, the frame header included.
        drop = shop.faults.get('http_drop_after', self.lpath)
        drop = int(drop) if drop else None
        stall = shop.faults.get('http_stall_ms', self.lpath)
        stall_at = int(shop.faults.get('http_stall_after', self.lpath, consume=False) or 0) if stall else None
        tmp = None
        received = 0
        dropped = False
        try:
            if ok:
                os.makedirs(os.path.dirname(target), exist_ok=True)
                tmp = target + b'.part%d' % threading.get_ident()
                out = open(tmp, 'wb')
            else:
                out = None
            while remaining > 0:
                done = len(head) + received
                if stall_at is not None and done >= stall_at:
                    time.sleep(int(stall) / 1000.0)  # no byte read for that long
                    stall_at = None
                if drop is not None and done >= drop:
                    dropped = True
                    break
                want = min(65536, remaining)
                for limit in (drop, stall_at):
                    if limit is not None and limit > done:
                        want = min(want, limit - done)
                block = self.rfile.read(want)
                if not block:
                    break
                remaining -= len(block)
                received += len(block)
                if out is not None:
                    out.write(block)
            if out is not None:
                out.close()
            ok = ok and not dropped and remaining == 0 and received == int(digits)
            if ok:
                os.replace(tmp, target)
                tmp = None
        finally:
            if tmp is not None and os.path.exists(tmp):
                os.remove(tmp)
        extra['upload_received'] = received
        extra['upload_stored'] = ok
        self.record(head, extra)
        if dropped:
            shop.log.add({'proto': 'http', 'event': 'dropped', 'path': wire_quote(self.target_bytes()),
                          'bytes': len(head) + received})
            return self.drop_connection()
        if remaining > 0:
            self.close_connection = True
        if self.forced_status():
            return
        override = shop.faults.get('reply', self.lpath)
        self.text_reply(override if override is not None else ('status=0%' if ok else 'status=1%'))

    # --- control endpoint for tests

    def control(self, path, q):
        shop = self.shop
        text = lambda k, d='': q[k].decode('utf-8', 'replace') if k in q else d  # noqa: E731
        if path == '/__devshop/fault':
            if 'name' in q:
                shop.faults.set(text('name'), text('value'), text('path'), int(text('times', '0') or 0))
            else:
                for k in q:
                    if k not in ('path', 'times'):
                        name = 'no_content_length' if k == 'no_content_length_path' else k
                        value = '1' if k == 'no_content_length_path' else text(k)
                        pfx = text(k) if k == 'no_content_length_path' else text('path')
                        shop.faults.set(name, value, pfx, int(text('times', '0') or 0))
            return self.reply(json.dumps(shop.faults.snapshot()).encode(), 'application/json')
        if path == '/__devshop/faults':
            return self.reply(json.dumps(shop.faults.snapshot()).encode(), 'application/json')
        if path == '/__devshop/reset':
            shop.reset()
            return self.reply(b'{}', 'application/json')
        if path == '/__devshop/clearfaults':
            shop.faults.clear()
            return self.reply(b'{}', 'application/json')
        if path == '/__devshop/clearlog':
            shop.log.clear()
            return self.reply(b'{}', 'application/json')
        if path == '/__devshop/log':
            lines = [json.dumps(e, ensure_ascii=False) for e in shop.log.since(int(text('since', '0') or 0))]
            return self.reply(('\n'.join(lines) + ('\n' if lines else '')).encode('utf-8'),
                              'application/x-ndjson; charset=utf-8')
        if path == '/__devshop/orders':
            with shop.lock:
                orders = [dict(o, amount='%.2f' % o['amount']) for o in shop.orders]
            return self.reply(json.dumps(orders, ensure_ascii=False).encode('utf-8'),
                              'application/json; charset=utf-8')
        if path == '/__devshop/refused':
            with shop.lock:
                refused = list(shop.refused)
            return self.reply(json.dumps(refused, ensure_ascii=False).encode('utf-8'),
                              'application/json; charset=utf-8')
        if path == '/__devshop/info':
            return self.reply(json.dumps(shop.info()).encode(), 'application/json')
        self.reply(b'{"error": "unknown control"}', 'application/json', 404)


class ShopHTTPServer(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64  # upload benchmarks open many connections at once

    def handle_error(self, request, client_address):
        if isinstance(sys.exc_info()[1], ConnectionError):
            return  # a client that hung up (a refused reply, a stopped download) is no server fault
        ThreadingHTTPServer.handle_error(self, request, client_address)


# ---------------------------------------------------------------- FTP

GLOB_CHARS = re.compile(r'[*?\[{]')


def brace_expand(pattern):
    """'x{1,2}.jpg' -> ['x1.jpg', 'x2.jpg']; nested and repeated groups too, innermost first."""
    m = re.search(r'\{([^{}]*)\}', pattern)
    if m is None:
        return [pattern]
    out = []
    for alt in m.group(1).split(','):
        out += brace_expand(pattern[:m.start()] + alt + pattern[m.end():])
    return out


def pattern_matches(name, pattern):
    """As a Unix FTP server's LIST reads its argument: *, ?, [...] and {a,b} are wild."""
    return any(fnmatch.fnmatchcase(name, p) for p in brace_expand(pattern))


def dos_line(name, st):
    """A listing line as Windows (IIS) FTP servers write it."""
    when = time.strftime('%m-%d-%y  %I:%M%p', time.localtime(st.st_mtime))
    if stat.S_ISDIR(st.st_mode):
        return '%s       <DIR>          %s\r\n' % (when, name)
    return '%s %20d %s\r\n' % (when, st.st_size, name)


class ShopFS(AbstractedFS):
    """Remote names arrive with backslashes between folders; they are folders here too, unless the
    server keeps them as characters of the name (--literal-backslash), as Unix servers do."""

    def ftpnorm(self, ftppath):
        if self.cmd_channel.shop.literal_backslash:
            return AbstractedFS.ftpnorm(self, ftppath)
        return AbstractedFS.ftpnorm(self, ftppath.replace('\\', '/'))

    def format_list(self, basedir, listing, ignore_err=True):
        if not self.cmd_channel.shop.faults.get('ftp_dos_list'):
            yield from AbstractedFS.format_list(self, basedir, listing, ignore_err)
            return
        for name in listing:
            try:
                st = self.lstat(os.path.join(basedir, name))
            except (OSError, FilesystemError):
                if ignore_err:
                    continue
                raise
            yield dos_line(name, st).encode('utf8', self.cmd_channel.unicode_errors)


class ShopDTP(DTPHandler):
    """Data channel with the FTP faults of a STOR/APPE: the session dropped after N received bytes
    (ftp_drop_after), no byte read for a time after N bytes (ftp_stall_ms, ftp_stall_after) and the
    whole FTP server restarted after N bytes (ftp_restart_after)."""

    def handle_read(self):
        cmd = self.cmd_channel
        if cmd.drop_after is None and cmd.stall is None and cmd.restart_after is None:
            return DTPHandler.handle_read(self)
        try:
            chunk = self.recv(self.ac_in_buffer_size)
        except RetryError:
            return None
        except Exception:
            return DTPHandler.handle_error(self)
        if not chunk:
            self.transfer_finished = True
            return None
        done = self.tot_bytes_received
        self.tot_bytes_received += len(chunk)
        for limit, act in ((cmd.drop_after, self.drop), (cmd.restart_after, self.restart)):
            if limit is not None and done + len(chunk) >= limit:
                self.file_obj.write(chunk[:max(0, limit - done)])
                self.file_obj.flush()
                return act(limit)
        self.file_obj.write(chunk)
        if cmd.stall is not None and done + len(chunk) >= cmd.stall[0]:
            ms = cmd.stall[1]
            cmd.stall = None
            self.file_obj.flush()
            self.modify_ioloop_events(0)  # nothing read until the pause is over
            self.ioloop.call_later(ms / 1000.0, self.resume)
        return None

    handle_read_event = handle_read  # the base class binds its own handle_read under this name

    def resume(self):
        if not self._closed:
            self.modify_ioloop_events(self.ioloop.READ)

    def drop(self, limit):
        cmd = self.cmd_channel
        cmd.drop_after = None
        cmd.shop.log.add({'proto': 'ftp', 'event': 'dropped', 'bytes': limit})
        for sock_owner in (self, cmd):
            try:
                sock_owner.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b'\x01\x00\x00\x00\x00\x00\x00\x00')
            except (OSError, AttributeError):
                pass
        cmd.close()

    def restart(self, limit):
        cmd = self.cmd_channel
        cmd.restart_after = None
        cmd.shop.log.add({'proto': 'ftp', 'event': 'restart', 'bytes': limit})
        cmd.shop.ftp.restart(int(cmd.shop.faults.get('ftp_restart_ms', consume=False) or 1000))


class ShopFTPHandler(FTPHandler):
    shop = None
    unicode_errors = 'surrogateescape'  # GBK names travel as bytes; keep them as they come
    abstracted_fs = ShopFS
    dtp_handler = ShopDTP
    banner = 'devshop FTP ready.'
    auth_failed_timeout = 0.5
    drop_after = None
    restart_after = None
    stall = None

    def decode(self, data):
        return data.decode('utf8', 'surrogateescape')

    def push(self, s):
        # Replies may quote a GBK file name (kept as surrogates); send its bytes unchanged.
        asynchat.async_chat.push(self, s.encode('utf8', 'surrogateescape'))

    def pre_process_command(self, line, cmd, arg):
        arg_bytes = arg.encode('utf8', 'surrogateescape')
        self.shop.log.add({'proto': 'ftp', 'cmd': cmd, 'arg': '******' if cmd == 'PASS' else wire_quote(arg_bytes),
                           'arg_text': '******' if cmd == 'PASS' else decode_text(arg_bytes)})
        return FTPHandler.pre_process_command(self, line, cmd, arg)

    # SIZE is pyftpdlib's own: answered in binary mode only ("550 SIZE not allowed in ASCII
    # mode"), as common servers do; the switch ftp_no_size plays a server without SIZE.
    def ftp_SIZE(self, path):
        if self.shop.faults.get('ftp_no_size'):
            self.respond('502 Command not implemented.')
            return None
        return FTPHandler.ftp_SIZE(self, path)

    # Passive mode only: the shop's server takes no data connection to the client.
    def ftp_PORT(self, line):
        self.respond('502 Active mode is not supported; use PASV or EPSV.')

    ftp_EPRT = ftp_PORT

    def pattern_listing(self, path):
        """A LIST/NLST argument whose last segment holds *, ?, [ or { is a pattern, as Unix servers
        read it (so it never names a file of that literal name): (folder, matching names). Any
        other argument: None (a file lists itself, a folder its content)."""
        base, pattern = os.path.split(path)
        if not GLOB_CHARS.search(pattern) or not self.fs.isdir(base):
            return None
        return base, sorted(n for n in self.fs.listdir(base) if pattern_matches(n, pattern))

    def ftp_LIST(self, path):
        matched = self.pattern_listing(path)
        if matched is None:
            return FTPHandler.ftp_LIST(self, path)
        producer = BufferedIteratorProducer(self.fs.format_list(*matched))
        self.push_dtp_data(producer, isproducer=True, cmd='LIST')
        return path

    def ftp_NLST(self, path):
        matched = self.pattern_listing(path)
        if matched is None:
            return FTPHandler.ftp_NLST(self, path)
        data = ''.join(n + '\r\n' for n in matched[1]).encode('utf8', self.unicode_errors)
        self.push_dtp_data(data, cmd='NLST')
        return path

    def ftp_STOR(self, file, mode='w'):
        faults = self.shop.faults
        limit = faults.get('ftp_drop_after')
        self.drop_after = int(limit) if limit else None
        restart = faults.get('ftp_restart_after')
        self.restart_after = int(restart) if restart else None
        stall = faults.get('ftp_stall_ms')
        self.stall = (int(faults.get('ftp_stall_after', consume=False) or 0), int(stall)) if stall else None
        return FTPHandler.ftp_STOR(self, file, mode)

    def _rel(self, file):
        b = os.fsencode(file)
        rel = os.path.relpath(b, self.shop.upload)
        return wire_quote(rel), decode_text(rel)

    def on_file_received(self, file):
        rel, rel_text = self._rel(file)
        self.shop.log.add({'proto': 'ftp', 'event': 'received', 'path': rel, 'path_text': rel_text,
                           'size': os.path.getsize(file)})

    def on_incomplete_file_received(self, file):
        rel, rel_text = self._rel(file)
        size = os.path.getsize(file) if os.path.exists(file) else -1
        self.shop.log.add({'proto': 'ftp', 'event': 'incomplete', 'path': rel, 'path_text': rel_text, 'size': size})


class FtpRunner:
    """The FTP server's loop, which a restart ends and starts again: every session and the listening
    socket go, and after a pause the server listens on the same port again."""

    def __init__(self, shop, host, port):
        self.shop = shop
        self.host = host
        self.pause_ms = 0
        self.server = FTPServer((host, port), ShopFTPHandler)
        self.port = self.server.address[1]

    def restart(self, pause_ms):
        """Called on the FTP loop's thread (from a handler): closes everything it serves."""
        self.pause_ms = pause_ms
        ioloop = IOLoop.instance()
        for channel in list(ioloop.socket_map.values()):
            try:
                channel.close()
            except Exception:  # a channel half-closed already
                pass
        for fd in list(ioloop.socket_map):
            ioloop.unregister(fd)

    def run(self):
        while True:
            self.server.serve_forever(handle_exit=False)  # returns once nothing is served
            time.sleep(self.pause_ms / 1000.0)
            while True:
                try:
                    self.server = FTPServer((self.host, self.port), ShopFTPHandler)
                    break
                except OSError:  # the old socket is not quite gone
                    time.sleep(0.05)
            self.shop.log.add({'proto': 'ftp', 'event': 'restarted'})


# ---------------------------------------------------------------- start-up

def ensure_content(root, cache):
    """Sample content into root; with a cache folder, generated once there and copied."""
    marker = os.path.join(root, make_content.MARKER)
    if os.path.exists(marker):
        return
    if not cache:
        make_content.ensure(root)
        return
    with open(make_content.__file__, 'rb') as f:
        key = hashlib.md5(f.read()).hexdigest()[:12]
    cdir = os.path.join(cache, 'content-' + key)
    if not os.path.exists(os.path.join(cdir, make_content.MARKER)):
        tmp = '%s.tmp%d' % (cdir, os.getpid())
        shutil.rmtree(tmp, ignore_errors=True)
        make_content.build(tmp)
        try:
            os.rename(tmp, cdir)
        except OSError:  # another process was quicker
            shutil.rmtree(tmp, ignore_errors=True)
    shutil.copytree(cdir, root, dirs_exist_ok=True)


def make_password():
    alphabet = string.ascii_letters + string.digits
    return ''.join(secrets.choice(alphabet) for _ in range(24))


def main(argv=None):
    ap = argparse.ArgumentParser(description='devshop, the local shop server')
    ap.add_argument('--root', required=True, help='content and uploads live here')
    ap.add_argument('--host', default='127.0.0.1')
    ap.add_argument('--http-port', type=int, default=0)
    ap.add_argument('--ftp-port', type=int, default=0)
    ap.add_argument('--ftp-password', default='', help='FTP password (default: a fresh one of 24 characters)')
    ap.add_argument('--upload-dir', default='', help='folder of the uploads (default ROOT/upload), e.g. another '
                    "server's, whose files the HTTP endpoints then answer for")
    ap.add_argument('--literal-backslash', action='store_true',
                    help='"\\" is a character of a remote name, not a folder separator (as on Unix FTP servers)')
    for key in ('host', 'port', 'user', 'password'):
        ap.add_argument('--account-' + key, default='',
                        help='what the account reply names as the FTP %s instead of this server\'s own' % key)
    ap.add_argument('--content-cache', default=os.environ.get('DEVSHOP_CONTENT_CACHE', ''),
                    help='folder where generated sample content is kept between runs')
    ap.add_argument('--exit-on-stdin-eof', action='store_true', help='stop when standard input closes')
    ap.add_argument('--verbose', action='store_true', help='FTP session log on standard error')
    args = ap.parse_args(argv)

    ftplog = logging.getLogger('pyftpdlib')
    if args.verbose:
        logging.basicConfig(level=logging.INFO, stream=sys.stderr)
    else:
        ftplog.addHandler(logging.NullHandler())  # otherwise the FTP server installs its own, at INFO
        ftplog.setLevel(logging.WARNING)
    os.makedirs(args.root, exist_ok=True)
    ensure_content(args.root, args.content_cache)
    account = {k: getattr(args, 'account_' + k) for k in ('host', 'port', 'user', 'password')}
    shop = Shop(args.root, args.host, args.ftp_password or make_password(), upload_dir=args.upload_dir or None,
                literal_backslash=args.literal_backslash, account={k: v for k, v in account.items() if v})

    Handler.shop = shop
    httpd = ShopHTTPServer((args.host, args.http_port), Handler)
    shop.http_port = httpd.server_address[1]

    authorizer = DummyAuthorizer()
    authorizer.add_user(shop.ftp_user, shop.ftp_password, os.fsdecode(shop.upload), perm='elradfmwMT')
    ShopFTPHandler.shop = shop
    ShopFTPHandler.authorizer = authorizer
    shop.ftp = FtpRunner(shop, args.host, args.ftp_port)
    shop.ftp_port = shop.ftp.port

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    threading.Thread(target=httpd.serve_forever, daemon=True).start()
    threading.Thread(target=shop.ftp.run, daemon=True).start()
    if args.exit_on_stdin_eof:
        def watch_stdin():
            try:
                while sys.stdin.buffer.read(4096):
                    pass
            except OSError:
                pass
            stop.set()
        threading.Thread(target=watch_stdin, daemon=True).start()

    sys.stdout.write(json.dumps(shop.info()) + '\n')
    sys.stdout.flush()
    while not stop.wait(0.5):
        pass
    httpd.shutdown()
    httpd.server_close()
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(0)  # the FTP loop has no thread-safe stop; nothing is left to write


if __name__ == '__main__':
    main()
