"""Tests of devshop against a real server process on loopback ports.

Run: /usr/bin/python3 -m unittest discover -s devshop -p 'test_shop.py'
"""

import configparser
import datetime
import ftplib
import hashlib
import html
import html.parser
import http.client
import io
import json
import os
import random
import re
import signal
import socket
import string
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scramble  # noqa: E402

SERVER = {}


def start_server(root, extra=()):
    cmd = [sys.executable, os.path.join(HERE, 'shop.py'), '--root', root, '--http-port', '0', '--ftp-port', '0']
    cmd += list(extra)
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stdin=subprocess.PIPE)
    line = proc.stdout.readline()
    return proc, json.loads(line)


def setUpModule():
    SERVER['tmp'] = tempfile.TemporaryDirectory()
    cache = os.environ.get('DEVSHOP_CONTENT_CACHE', '')
    extra = ['--content-cache', cache] if cache else []
    SERVER['proc'], SERVER['info'] = start_server(os.path.join(SERVER['tmp'].name, 'root'), extra)


def tearDownModule():
    SERVER['proc'].terminate()
    SERVER['proc'].wait(10)
    SERVER['proc'].stdout.close()
    SERVER['proc'].stdin.close()
    SERVER['tmp'].cleanup()


def info():
    return SERVER['info']


def request(method, path, body=None, headers=None):
    """path: str or raw bytes target (sent as it is, GBK bytes included).
    Returns (status, headers dict lower-cased, body bytes)."""
    target = path.encode('latin-1') if isinstance(path, str) else path
    hdrs = {'Host': '127.0.0.1:%d' % info()['http_port'], 'Connection': 'close'}
    hdrs.update(headers or {})
    if body is not None:
        hdrs.setdefault('Content-Length', str(len(body)))
    hdrs = {k: v for k, v in hdrs.items() if v is not None}  # None: leave the header out
    head = b'%s %s HTTP/1.1\r\n' % (method.encode(), target)
    head += b''.join(b'%s: %s\r\n' % (k.encode(), v.encode('latin-1')) for k, v in hdrs.items())
    sock = socket.create_connection(('127.0.0.1', info()['http_port']), timeout=20)
    try:
        sock.sendall(head + b'\r\n' + (body or b''))
        resp = http.client.HTTPResponse(sock, method=method)
        resp.begin()
        try:
            data = resp.read()
        except http.client.IncompleteRead as e:
            data = e.partial
        return resp.status, {k.lower(): v for k, v in resp.getheaders()}, data
    finally:
        sock.close()


def get(path):
    return request('GET', path)


def post(path, body):
    if isinstance(body, str):
        body = body.encode('gbk')
    return request('POST', path, body, {'Content-Type': 'application/x-www-form-urlencoded',
                                        'User-Agent': 'kovel-frame-mainapp'})


def reply_text(path, body):
    status, _h, data = post(path, body)
    assert status == 200, status
    return data.decode('gbk')


def value(reply, key):
    """How the client reads a value: after 'key=', up to the next '%' (none: empty)."""
    pos = reply.find(key + '=')
    if pos < 0:
        return ''
    rest = reply[pos + len(key) + 1:]
    cut = rest.find('%')
    return rest[:cut] if cut >= 0 else ''


def control(path):
    status, _h, data = get(path)
    assert status == 200, (path, status)
    return data


def fault(**kw):
    control('/__devshop/fault?' + urllib.parse.urlencode(kw))


def log_entries():
    data = control('/__devshop/log').decode('utf-8')
    return [json.loads(line) for line in data.splitlines() if line]


def escape(text_bytes):
    """The client's ten-character escaping of form values."""
    for a, b in ((b'%', b'%25'), (b'!', b'%21'), (b'+', b'%2B'), (b' ', b'%20'), (b'/', b'%2f'), (b'?', b'%3F'),
                 (b'#', b'%23'), (b'&', b'%26'), (b'=', b'%3D'), (b'~', b'%7E')):
        text_bytes = text_bytes.replace(a, b)
    return text_bytes


def frame(name, data):
    head = str(len(data)).encode().ljust(10, b'\0') + b'Q-Tunnel' + name[:236].ljust(236, b'\0') + b'\0\0'
    assert len(head) == 256
    return head + data


def upload_path(*parts):
    return os.path.join(os.fsencode(info()['upload_root']), *[p.encode('gbk') for p in parts])


def read_ini(data):
    cp = configparser.ConfigParser(interpolation=None, strict=False)
    cp.read_string(data.decode('gbk'))
    return cp


def links(page_bytes, command):
    text = page_bytes.decode('gbk')
    return [m.replace('&amp;', '&') for m in re.findall(r'href="#(%s[^"]*)"' % command, text)]


class ShopTest(unittest.TestCase):
    def setUp(self):
        control('/__devshop/reset')


class StartLineTest(unittest.TestCase):
    def test_start_line_names_ports_and_account(self):
        i = info()
        for key in ('http_port', 'ftp_port', 'ftp_user', 'ftp_password', 'root', 'upload_root', 'host'):
            self.assertIn(key, i)
        self.assertGreater(i['http_port'], 0)
        self.assertGreater(i['ftp_port'], 0)
        self.assertNotEqual(i['http_port'], i['ftp_port'])
        self.assertGreaterEqual(len(i['ftp_password']), 20)  # so the account reply scrambles it

    def test_sigterm_and_stdin_eof_end_the_server_cleanly(self):
        with tempfile.TemporaryDirectory() as tmp:
            cache = os.environ.get('DEVSHOP_CONTENT_CACHE', '')
            extra = ['--content-cache', cache] if cache else []
            proc, _ = start_server(os.path.join(tmp, 'a'), extra)
            proc.send_signal(signal.SIGTERM)
            self.assertEqual(proc.wait(10), 0)
            proc.stdout.close()
            proc.stdin.close()
            proc, _ = start_server(os.path.join(tmp, 'b'), extra + ['--exit-on-stdin-eof'])
            proc.stdin.close()
            self.assertEqual(proc.wait(10), 0)
            proc.stdout.close()


class ScrambleTest(unittest.TestCase):
    def test_round_trip_and_scope(self):
        rng = random.Random(7)
        alphabet = string.ascii_letters + string.digits + '-_.'
        for n in (20, 21, 24, 40):
            for _ in range(50):
                pw = ''.join(rng.choice(alphabet) for _ in range(n))
                s = scramble.scramble(pw)
                self.assertEqual(len(s), n)
                self.assertEqual(s[20:], pw[20:])  # only the first 20 characters are touched
                self.assertEqual(scramble.unscramble(s), pw)

    def test_short_passwords_pass_unchanged(self):
        for pw in ('', 'a', '1234567890123456789'):
            self.assertEqual(scramble.scramble(pw), pw)
            self.assertEqual(scramble.unscramble(pw), pw)

    def test_known_vector(self):
        # The C++ client mirrors this vector; keep them in step.
        self.assertEqual(scramble.scramble('abcdefghij0123456789XYZ'), 'mh8f24j6o0gl1i7n5k93XYZ')
        self.assertEqual(scramble.unscramble('mh8f24j6o0gl1i7n5k93XYZ'), 'abcdefghij0123456789XYZ')


class PagesTest(ShopTest):
    def test_main_page_is_gbk_with_every_command_and_product(self):
        status, headers, data = get('/zadadirud/clientproduct/mainproduct.asp')
        self.assertEqual(status, 200)
        self.assertIn('charset=gbk', headers['content-type'].lower())
        self.assertIn(b'charset=gbk', data)
        for cmd in ('localorder', 'about', 'delhdata', 'systemset', 'uploadselffile'):
            self.assertTrue(links(data, cmd), cmd)
        opens = links(data, 'openframe')
        today = datetime.date.today().strftime('%Y%m%d')
        kinds, runs = set(), set()
        for link in opens:
            fields = link.split('|')
            self.assertEqual(len(fields), 11, link)  # openframe, nine fields, empty after the last '|'
            self.assertEqual(fields[10], '')
            self.assertTrue(fields[2].startswith(today))
            float(fields[3]), float(fields[4])
            kinds.add(fields[7])
            runs.add(fields[2])
        self.assertEqual(len(runs), len(opens))  # every link starts its own order
        self.assertTrue({'1000', '1003', '4', '0001'} <= kinds)
        self.assertIn('', [link.split('|')[1] for link in opens])  # a product without code
        self.assertIn('10寸单页相册', data.decode('gbk'))

    def test_package_page_shows_the_file_and_ends_on_selfupfile(self):
        name = 'D:\\设计\\包 1.zip'.encode('gbk')
        status, _h, data = get(b'/zadadirud/selfpsfileup/selectzipproduct.asp?filename=' + escape(name))
        self.assertEqual(status, 200)
        self.assertIn('D:\\设计\\包 1.zip', data.decode('gbk'))
        picks = links(data, 'selfupfile')
        self.assertTrue(picks)
        for link in picks:
            parts = link.split('|', 2)
            self.assertEqual(len(parts), 3)
            for item in [x for x in parts[2].split('|') if x]:
                self.assertGreaterEqual(item.count(':'), 2)
            self.assertTrue(parts[2].endswith('|'))

    def test_auto_select_clicks_a_package(self):
        fault(auto_select='1')
        _s, _h, data = get('/zadadirud/selfpsfileup/selectzipproduct.asp?filename=x.zip')
        self.assertIn(b'getElementById("pkg-PK01")', data)

    def login(self, user='tester', password='123456', ptlist='P01:1:4|', editmode='0', runno='20190107000123'):
        q = urllib.parse.urlencode({'user': user, 'password': password, 'ptlist': ptlist, 'editmode': editmode,
                                    'runno': runno, 'memo': '备注'}, encoding='gbk')
        status, _h, data = get('/zadadirud/webif/sendorder.asp?' + q)
        self.assertEqual(status, 200)
        found = links(data, 'toorder')
        self.assertEqual(len(found), 1)
        return found[0].split('|')

    def test_login_page_carries_the_order(self):
        target = ('/zadadirud/webif/userlogin.asp?ptlist=P01:1:4|&editmode=0&runno=20190107000123&memo=a,b'
                  '&errorstatus=0')
        _s, _h, data = get(target)
        text = data.decode('gbk')
        self.assertIn('action="sendorder.asp"', text)
        self.assertIn('20190107000123', text)
        self.assertIn('P01:1:4|', text)

    def test_send_order_result_link(self):
        cases = [  # (user, password, editmode, runno, expected status)
            ('tester', '123456', '0', '20190107000123', '0'),
            ('tester', 'wrong', '0', '20190107000124', '1'),
            ('poor', '123456', '0', '20190107000125', '3'),
            ('poor', '123456', '8', '00', '0'),  # packages are charged when they arrive
        ]
        for user, pw, mode, runno, expected in cases:
            with self.subTest(user=user, pw=pw, mode=mode):
                f = self.login(user, pw, editmode=mode, runno=runno)
                self.assertEqual(f[0], 'toorder')
                self.assertEqual(f[7], expected)
                self.assertEqual(f[8], '')  # the status field has its closing '|'
                self.assertEqual(f[4], user)
                self.assertIn(f[5], ('1', '2', '3', '4'))
                self.assertRegex(f[6], r'^\d{4}-\d\d-\d\d%20\d\d:\d\d:\d\d$')
                float(f[3])
                if runno == '00':
                    self.assertTrue(f[1].startswith(datetime.date.today().strftime('%Y%m%d')))
                else:
                    self.assertEqual(f[1], runno)

    def test_login_status_fault_is_reported_in_the_link(self):
        fault(login_status='4')
        self.assertEqual(self.login()[7], '4')
        control('/__devshop/reset')
        self.assertEqual(self.login(runno='20190107000999')[7], '0')

    def test_auto_login_submits_and_confirms(self):
        fault(auto_login='1')
        order = 'ptlist=P01:1:4|&editmode=0&runno=20190107000001&memo='
        _s, _h, data = get('/zadadirud/webif/userlogin.asp?' + order + '&errorstatus=0')
        self.assertIn(b'getElementById("submit")', data)
        _s, _h, data = get('/zadadirud/webif/sendorder.asp?user=tester&password=123456&' + order)
        self.assertIn(b'getElementById("toorder")', data)

    def test_account_and_top_up(self):
        _s, _h, data = get('/zadadirud/cmanage/clogin.asp')
        self.assertIn('帐号管理', data.decode('gbk'))
        _s, _h, data = get('/zadadirud/cmanage/clogin.asp?user=poor&password=123456')
        before = float(re.search(r'id="balance">([\d.]+)<', data.decode('gbk')).group(1))
        _s, _h, data = get('/zadadirud/cmanage/recharge.asp?user=poor&password=123456&amount=50')
        after = float(re.search(r'id="balance">([\d.]+)<', data.decode('gbk')).group(1))
        self.assertAlmostEqual(after - before, 50.0)

    def test_help_pages(self):
        for path in ('/zadadirud/help/index.htm', '/zadadirud/help/mainhelp.asp', '/zadadirud/other/exphelp.htm'):
            with self.subTest(path=path):
                status, headers, data = get(path)
                self.assertEqual(status, 200)
                self.assertIn(b'charset=gbk', data)


def client_query(pairs):
    """The client's login address query: every value GBK percent-encoded, '%XX' for every byte that
    is not a letter, a digit or one of '-._~'."""
    return '&'.join('%s=%s' % (k, urllib.parse.quote(v.encode('gbk'), safe='')) for k, v in pairs)


def browser_query(pairs):
    """What a browser sends for a GET form in a GBK page: application/x-www-form-urlencoded of the
    GBK bytes, a blank as '+', everything but letters, digits and '*-._' as '%XX'."""
    return '&'.join('%s=%s' % (urllib.parse.quote_plus(k.encode('gbk'), safe='*-._'),
                               urllib.parse.quote_plus(v.encode('gbk'), safe='*-._')) for k, v in pairs)


class FormReader(html.parser.HTMLParser):
    """The attributes of a page's forms and their controls, in document order."""

    def __init__(self):
        super().__init__()
        self.forms = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == 'form':
            self.forms.append({'attrs': attrs, 'inputs': []})
        elif tag == 'input' and self.forms:
            self.forms[-1]['inputs'].append(attrs)


def form_of(page_bytes, form_id):
    reader = FormReader()
    reader.feed(page_bytes.decode('gbk'))
    found = [f for f in reader.forms if f['attrs'].get('id') == form_id]
    assert len(found) == 1, found
    return found[0]


def element_text(page_bytes, element_id):
    m = re.search(r'id="%s"[^>]*>([^<]*)<' % element_id, page_bytes.decode('gbk'))
    return html.unescape(m.group(1)) if m else None


def orders():
    return json.loads(control('/__devshop/orders').decode('utf-8'))


GOOD_ORDER = [('ptlist', 'P01:1:4|'), ('editmode', '0'), ('runno', '20190107000123'), ('memo', 'm')]
LOGIN = '/zadadirud/webif/userlogin.asp'
SEND = '/zadadirud/webif/sendorder.asp'


class OrderLoginTest(ShopTest):
    """userlogin.asp and sendorder.asp: the order's parameters, the result link and the orders."""

    def order_query(self, page, changes):
        """GOOD_ORDER with changes applied (value None: the parameter left out); sendorder.asp gets
        the tester's account in front."""
        pairs = [(k, changes.get(k, v)) for k, v in GOOD_ORDER if changes.get(k, v) is not None]
        if page == LOGIN:
            pairs.append(('errorstatus', '0'))
        else:
            pairs = [('user', 'tester'), ('password', '123456')] + pairs
        return page + '?' + client_query(pairs)

    def result(self, **changes):
        status, _h, data = get(self.order_query(SEND, changes))
        self.assertEqual(status, 200)
        found = links(data, 'toorder')
        self.assertEqual(len(found), 1)
        return found[0]

    def test_order_parameters_are_checked(self):
        good = [
            {},
            {'ptlist': 'B:1:13|A:3:60|'},
            {'ptlist': '0000P:1:0.015|A6P:5:0|'},
            {'ptlist': 'p1:3:20|'},
            {'ptlist': '相册 A:0:7|'},  # a code may hold blanks and Chinese text
            {'editmode': '1'}, {'editmode': '8'},
            {'runno': '00'}, {'runno': '20190107'}, {'runno': '20200229000001'}, {'runno': '2019010700012345678'},
            {'memo': ''},
        ]
        bad = [  # (changes, the parameter named)
            ({'ptlist': None}, 'ptlist'), ({'ptlist': ''}, 'ptlist'), ({'ptlist': 'B:1:13'}, 'ptlist'),
            ({'ptlist': 'B:1|'}, 'ptlist'), ({'ptlist': ':1:13|'}, 'ptlist'), ({'ptlist': 'B::13|'}, 'ptlist'),
            ({'ptlist': 'B:x:13|'}, 'ptlist'), ({'ptlist': 'B:-1:13|'}, 'ptlist'), ({'ptlist': 'B:1:|'}, 'ptlist'),
            ({'ptlist': 'B:1:1.|'}, 'ptlist'), ({'ptlist': 'B:1:.5|'}, 'ptlist'),
            ({'ptlist': 'B:1:1.2.3|'}, 'ptlist'), ({'ptlist': 'B:1:13:4|'}, 'ptlist'),
            ({'ptlist': 'B:1:13||'}, 'ptlist'), ({'ptlist': 'B:1:13|C'}, 'ptlist'), ({'ptlist': '|'}, 'ptlist'),
            ({'ptlist': 'B:1:13|\n'}, 'ptlist'), ({'ptlist': 'B:１:13|'}, 'ptlist'),  # full-width digit
            ({'editmode': None}, 'editmode'), ({'editmode': ''}, 'editmode'), ({'editmode': '2'}, 'editmode'),
            ({'editmode': '00'}, 'editmode'), ({'editmode': ' 0'}, 'editmode'),
            ({'runno': None}, 'runno'), ({'runno': ''}, 'runno'), ({'runno': '0'}, 'runno'),
            ({'runno': '000'}, 'runno'), ({'runno': '1'}, 'runno'), ({'runno': '2019010'}, 'runno'),
            ({'runno': '20191301000001'}, 'runno'), ({'runno': '20190132'}, 'runno'),
            ({'runno': '20190229000001'}, 'runno'), ({'runno': '00000000'}, 'runno'),
            ({'runno': '2019010700012x'}, 'runno'), ({'runno': '+20190107'}, 'runno'),
            ({'memo': None}, 'memo'),
            ({'ptlist': None, 'memo': None}, 'ptlist'),  # the first bad one is named
            ({'ptlist': 'B', 'editmode': None}, 'ptlist'), ({'runno': '1', 'memo': None}, 'runno'),
        ]
        for page in (LOGIN, SEND):
            for changes in good:
                with self.subTest(page=page, good=changes):
                    status, _h, data = get(self.order_query(page, changes))
                    self.assertEqual(status, 200)
                    self.assertNotIn(b'shop-error', data)
            for changes, name in bad:
                with self.subTest(page=page, bad=changes):
                    status, headers, data = get(self.order_query(page, changes))
                    self.assertEqual(status, 400)
                    self.assertIn('charset=gbk', headers['content-type'].lower())
                    self.assertIn('<title>错误</title>', data.decode('gbk'))
                    self.assertIn(name, element_text(data, 'shop-error'))
                    self.assertFalse(links(data, 'toorder'))
        self.assertEqual(len(orders()), len(good))  # every good sendorder.asp request was an order

    def test_every_status_delivery_and_tail_through_the_switches(self):
        self.assertRegex(self.result(), r'^toorder\|20190107000123\|\d+\|12\.50\|tester\|2\|[^|]+\|0\|$')
        for code in ('0', '1', '2', '3', '4', '5', 'x'):
            with self.subTest(login_status=code):
                fault(login_status=code)
                fields = self.result().split('|')
                self.assertEqual((len(fields), fields[7], fields[8]), (9, code, ''))
        control('/__devshop/clearfaults')
        for code in ('1', '2', '3', '4', '0', '5'):
            with self.subTest(delivery_code=code):
                fault(delivery_code=code)
                self.assertEqual(self.result().split('|')[5], code)
        control('/__devshop/clearfaults')
        for status in ('0', '3'):
            with self.subTest(cut_status=status):
                fault(toorder_tail='cut', login_status=status)
                link = self.result()
                self.assertTrue(link.endswith('|' + status), link)  # no '|' after the status
                self.assertEqual(len(link.split('|')), 8)
        control('/__devshop/clearfaults')
        self.assertTrue(self.result().endswith('|0|'))

    def test_switches_follow_path_and_times(self):
        fault(name='toorder_tail', value='cut', path=SEND, times='1')
        fault(name='delivery_code', value='4', path='/zadadirud/webif/userlogin')
        fields = self.result().split('|')
        self.assertEqual((len(fields), fields[5], fields[7]), (8, '2', '0'))
        self.assertTrue(self.result().endswith('|0|'))  # fired once
        fault(name='login_status', value='4', path='/ZADADIRUD/WEBIF/SEND', times='2')
        self.assertEqual([self.result().split('|')[7] for _ in range(3)], ['4', '4', '0'])
        # A refused request does not use up a switch.
        fault(name='login_status', value='1', times='1')
        self.assertEqual(get(self.order_query(SEND, {'runno': '1'}))[0], 400)
        self.assertEqual(self.result().split('|')[7], '1')

    def test_orders_hold_the_successful_ones_and_reset_clears_them(self):
        self.result(ptlist='B:1:13|A:3:60|', memo='甲')
        self.result(runno='00', editmode='8', memo='')
        status, _h, _d = get('/zadadirud/webif/sendorder.asp?' + client_query(
            [('user', 'tester'), ('password', 'nope')] + GOOD_ORDER))
        self.assertEqual(status, 200)  # status 1, not an order
        got = orders()
        self.assertEqual([(o['runno'], o['user'], o['amount'], o['ptlist'], o['memo'], o['editmode']) for o in got],
                         [('20190107000123', 'tester', '50.00', 'B:1:13|A:3:60|', '甲', '0'),
                          (got[1]['runno'], 'tester', '12.50', 'P01:1:4|', '', '8')])
        self.assertTrue(got[1]['runno'].startswith(datetime.date.today().strftime('%Y%m%d')))  # "00": a new one
        control('/__devshop/reset')
        self.assertEqual(orders(), [])

    def test_forced_status_neither_charges_nor_records_a_failure(self):
        def balance(user):
            _s, _h, data = get('/zadadirud/cmanage/clogin.asp?user=%s&password=123456' % user)
            return float(element_text(data, 'balance'))

        fault(login_status='3')
        self.assertTrue(self.result().endswith('|3|'))
        self.assertEqual((orders(), balance('tester')), ([], 1000.0))
        fault(login_status='0')  # a success the account could not pay: listed, nothing charged
        status, _h, data = get(SEND + '?' + client_query([('user', 'poor'), ('password', '123456')] + GOOD_ORDER))
        self.assertTrue(links(data, 'toorder')[0].endswith('|0|'))
        self.assertEqual([o['user'] for o in orders()], ['poor'])
        self.assertEqual(balance('poor'), 1.0)

    def test_send_delay_records_the_order_then_answers_late(self):
        fault(name='send_delay_ms', value='400', times='1')
        started = time.monotonic()
        self.assertTrue(self.result().startswith('toorder|'))
        self.assertGreaterEqual(time.monotonic() - started, 0.4)
        orders = json.loads(control('/__devshop/orders').decode('utf-8'))
        self.assertEqual(len(orders), 1)
        self.assertEqual(json.loads(control('/__devshop/faults').decode('utf-8')), {})  # used up

    def test_order_leaving_out_a_basket_product_is_a_count_error(self):
        run = '20190107000555'
        folder = upload_path('2019-1-7', run)
        os.makedirs(folder, exist_ok=True)

        def write(name, text):
            with open(os.path.join(folder, name.encode('gbk')), 'wb') as f:
                f.write(text.replace('\n', '\r\n').encode('gbk'))

        def summary(*products):
            text = '[main]\npcount=%d\nphotonum=0\nmemo=\n' % len(products)
            for n, (code, makeid, kept) in enumerate(products, 1):
                text += '[%d]\nbvalue=%d\npcode=%s\nmakeid=%s\npname=%s\nnum=1\npagenum=4\n' % (
                    n, kept, code, makeid, code + '名')
            write('orderinfo.spf', text)

        write('P01_1.spf', '[1]\npfcount=0\ntfcount=0\n')
        write('P03_2.spf', '[1]\npfcount=0\ntfcount=0\n')
        write('PR01_3.spf', '[main]\npcount=1\n[1]\nproductid=A6\nnumber=9\n')
        cases = [  # (products, ptlist, editmode, status, missing)
            ((('P01', 1, 1), ('P03', 2, 1)), 'P03:1:13|P01:1:4|', '0', '0', []),
            ((('P01', 1, 1), ('P03', 2, 1)), 'P01:1:4|', '0', '2', ['P03名']),
            ((('P01', 1, 1), ('P03', 2, 0)), 'P01:1:4|', '0', '0', []),  # a dropped product is not missing
            ((('P01', 1, 1), ('PR01', 3, 1)), 'A6PR01:9:0|', '1', '2', ['P01名']),
            ((('P01', 1, 1), ('PR01', 3, 1)), 'A6PR01:9:0|P01:1:4|', '0', '2', ['PR01名']),
            ((('PR01', 3, 1),), 'A6PR01:9:0|', '1', '0', []),
        ]
        for products, ptlist, mode, status, missing in cases:
            with self.subTest(ptlist=ptlist, mode=mode):
                control('/__devshop/reset')
                summary(*products)
                fields = links(get(self.order_query(SEND, {'runno': run, 'ptlist': ptlist, 'editmode': mode}))[2],
                               'toorder')[0].split('|')
                self.assertEqual(fields[7], status)
                refused = json.loads(control('/__devshop/refused').decode('utf-8'))
                self.assertEqual([r['missing'] for r in refused], [missing] if missing else [])
                orders = json.loads(control('/__devshop/orders').decode('utf-8'))
                self.assertEqual(len(orders), 0 if missing else 1)

    def test_memo_arrives_unchanged_through_the_login_form(self):
        memo = 'a&b#c%d+e=f 春节'
        order = [('ptlist', '相册:1:13|A:3:60|'), ('editmode', '0'), ('runno', '20190107000777'), ('memo', memo),
                 ('errorstatus', '0')]
        target = LOGIN + '?' + client_query(order)
        self.assertIn('memo=a%26b%23c%25d%2Be%3Df%20%B4%BA%BD%DA&', target)
        control('/__devshop/clearlog')
        status, _h, page = get(target)
        self.assertEqual(status, 200)
        self.assertEqual(element_text(page, 'memo'), memo)
        form = form_of(page, 'login')
        self.assertEqual(form['attrs']['action'], 'sendorder.asp')
        self.assertEqual(form['attrs']['method'], 'get')
        self.assertEqual(form['attrs']['accept-charset'].lower(), 'gbk')
        hidden = [(i['name'], i['value']) for i in form['inputs'] if i.get('type') == 'hidden']
        self.assertEqual(hidden, order)
        # The browser submits every named control in document order.
        submitted = [(i['name'], i.get('value', '')) for i in form['inputs'] if i.get('name')]
        self.assertEqual(submitted[len(order):], [('user', 'tester'), ('password', '123456')])
        status, _h, data = get(SEND + '?' + browser_query(submitted))
        self.assertEqual(status, 200)
        self.assertTrue(links(data, 'toorder')[0].endswith('|0|'))
        self.assertEqual(element_text(data, 'memo'), memo)
        logged = [e['query_fields'] for e in log_entries() if e['proto'] == 'http']
        self.assertEqual(logged, [[list(p) for p in order], [list(p) for p in submitted]])
        got = orders()
        self.assertEqual([(o['memo'], o['ptlist'], o['runno']) for o in got],
                         [(memo, '相册:1:13|A:3:60|', '20190107000777')])


LIBRARIES = [  # (library, category page, thumbnail ext, item ext, orientation letters)
    ('artframe', 'artframe', 'gif', 'zip', None),
    ('maskframe', 'maskframe', 'jpg', 'bmp', None),
    ('sigil', 'sigil', 'jpg', 'zip', None),
    ('backescape', 'backescape', 'jpg', 'jpg', 'whm'),
]


class LibrariesTest(ShopTest):
    def fetch(self, path_bytes):
        status, headers, data = get(path_bytes)
        self.assertEqual(status, 200, path_bytes)
        self.assertEqual(int(headers['content-length']), len(data))
        return data

    def check_category(self, lib, folder, thumb_ext, item_ext):
        base = b'/zadadirud/' + lib.encode() + b'/'
        q = urllib.parse.quote_from_bytes(folder.encode('gbk')).encode()
        index = read_ini(self.fetch(base + q + b'/' + q + b'.txt'))
        count = index.getint('main', 'fc')
        self.assertGreater(count, 0)
        for i in range(1, count + 1):
            sec = index[str(i)]
            name = sec['fn']
            self.assertLessEqual(len(name), 19)
            thumb = self.fetch(base + q + b'/thumb/' + name.encode() + b'.' + thumb_ext.encode())
            self.assertEqual(len(thumb), int(sec['ss']))
            item = self.fetch(base + q + b'/image/' + name.encode() + b'.' + item_ext.encode())
            self.assertEqual(len(item), int(sec['bs']))
            magic = {'gif': b'GIF8', 'jpg': b'\xff\xd8\xff', 'bmp': b'BM', 'zip': b'PK\x03\x04'}
            self.assertTrue(thumb.startswith(magic[thumb_ext]))
            self.assertTrue(item.startswith(magic[item_ext]))
            if lib == 'sigil':
                members = zipfile.ZipFile(io.BytesIO(item)).namelist()
                self.assertIn(name + '.png', members)
        return count

    def test_every_category_of_every_library_is_complete(self):
        for lib, page, thumb_ext, item_ext, letters in LIBRARIES:
            status, _h, data = get('/zadadirud/%s/bkclass.html' % page)
            self.assertEqual(status, 200)
            cats = re.findall(r'href="#([^"]+)"', data.decode('gbk'))
            self.assertTrue(cats, lib)
            for cat in cats:
                for folder in ([cat + '_' + c for c in letters] if letters else [cat]):
                    with self.subTest(lib=lib, folder=folder):
                        self.check_category(lib, folder, thumb_ext, item_ext)

    def test_chinese_category_is_found_by_its_gbk_bytes_only(self):
        for enc, expected in (('gbk', 200), ('utf-8', 404)):  # byte for byte, as the shop stores them
            q = urllib.parse.quote_from_bytes('节日'.encode(enc)).encode()
            status, _h, _d = get(b'/zadadirud/sigil/' + q + b'/' + q + b'.txt')
            self.assertEqual(status, expected, enc)
        raw = '节日'.encode('gbk')  # unescaped bytes, as a client may send them
        status, _h, _d = get(b'/zadadirud/sigil/' + raw + b'/' + raw + b'.txt')
        self.assertEqual(status, 200)

    def test_default_border_frame_and_gradients(self):
        data = self.fetch(b'/zadadirud/artframe/yuanframe/image/yjf-0.zip')
        members = zipfile.ZipFile(io.BytesIO(data)).namelist()
        for suffix in ('_1.jpg', '_2.jpg', '_1.bmp', '_2.bmp', '_3.bmp'):
            self.assertIn('yjf-0' + suffix, members)
        self.fetch(b'/zadadirud/artframe/yuanframe/thumb/yjf-0.gif')
        index = read_ini(self.fetch(b'/zadadirud/backcolor//.txt'))  # the gradient list's empty category
        for i in range(1, index.getint('main', 'fc') + 1):
            name = index[str(i)]['fn']
            self.assertEqual(len(self.fetch(b'/zadadirud/backcolor//thumb/' + name.encode() + b'.gif')),
                             int(index[str(i)]['ss']))

    def test_border_frames_compose_with_framed_corners(self):
        """Composes each sample border frame as the client does (edge tiles down and across every
        side, corner tiles turned clockwise from the top-left one, the ring mask's inner corners
        over its black interior, then the photo where the ring is black): every corner of the band
        shows the frame, never the white around the photo."""
        from PIL import Image

        def turned(img, quarters):  # clockwise on screen
            for _ in range(quarters % 4):
                img = img.transpose(Image.Transpose.ROTATE_270)
            return img

        w, h = 260, 200
        for name in ('yjf-0', 'yjf-1'):
            with self.subTest(name=name):
                z = zipfile.ZipFile(io.BytesIO(self.fetch(b'/zadadirud/artframe/yuanframe/image/%s.zip' % name.encode())))
                tile = {s: Image.open(io.BytesIO(z.read(name + s))) for s in ('_1.jpg', '_2.jpg', '_3.bmp')}
                edge, corner, inner = tile['_2.jpg'].convert('RGB'), tile['_1.jpg'].convert('RGB'), tile['_3.bmp']
                t, (ew, eh), (cw, ch), (iw, ih) = edge.width, edge.size, corner.size, inner.size
                frame = Image.new('RGB', (w, h), (255, 255, 255))
                for k in range(h // eh + 1):
                    frame.paste(edge, (0, k * eh))
                    frame.paste(turned(edge, 2), (w - ew, k * eh))
                for k in range(w // eh + 1):
                    frame.paste(turned(edge, 1), (k * eh, 0))
                    frame.paste(turned(edge, 3), (k * eh, h - ew))
                for i, at in enumerate(((0, 0), (w - cw, 0), (w - cw, h - ch - 2), (0, h - ch - 2))):
                    frame.paste(turned(corner, i).resize((cw, ch + 2)), at)
                ring = Image.new('L', (w, h), 255)
                ring.paste(0, (t, t, w - t, h - t))
                for i, at in enumerate(((0, 0), (w - iw, 0), (w - iw, h - ih), (0, h - ih))):
                    ring.paste(turned(inner.convert('L'), i), at)
                photo = Image.new('RGB', (w, h), (255, 255, 255))
                pw, ph = w - 2 * t + 4, h - 2 * t + 4
                photo.paste((0, 0, 0), ((w - pw) // 2, (h - ph) // 2, (w - pw) // 2 + pw, (h - ph) // 2 + ph))
                ring_px, frame_px, photo_px = ring.load(), frame.load(), photo.load()

                def shown(x, y):
                    m = ring_px[x, y]
                    if m == 0:
                        return photo_px[x, y]
                    return tuple((f * m + p * (255 - m)) >> 8 for f, p in zip(frame_px[x, y], photo_px[x, y]))

                for x0, y0 in ((0, 0), (w - t, 0), (w - t, h - t), (0, h - t)):
                    for y in range(y0, y0 + t):
                        for x in range(x0, x0 + t):
                            self.assertGreater(ring_px[x, y], 200, (x, y))
                            self.assertNotEqual(shown(x, y), (255, 255, 255), (x, y))
                self.assertEqual(ring_px[t + 1, t + 1], 255)  # the fillet rounds the photo's corner
                self.assertEqual(shown(t + 10, t + 10), (0, 0, 0))
                self.assertEqual(shown(w // 2, h // 2), (0, 0, 0))

    def test_art_frame_packages_hold_pictures_and_masks(self):
        af01 = zipfile.ZipFile(io.BytesIO(self.fetch(b'/zadadirud/artframe/huabian/image/af01.zip'))).namelist()
        self.assertEqual(sorted(af01), ['af01_m.bmp', 'af01_p.png'])
        af02 = zipfile.ZipFile(io.BytesIO(self.fetch(b'/zadadirud/artframe/huabian/image/af02.zip'))).namelist()
        self.assertIn('af02_p.jpg', af02)
        self.assertIn('af02.bmp', af02)


TEMPLATE_PACKAGES = [  # (URL, template id, pagecount, pagestyle)
    ('/zadadirud/templet/album/T1001.zip', 'T1001', 4, 1),
    ('/zadadirud/templet/album/spread/T2001.zip', 'T2001', 6, 2),
    ('/zadadirud/templet/calendar/T3001.zip', 'T3001', 13, 1),
]


class SamplesTest(ShopTest):
    def test_index_lists_camera_like_photos_that_are_served_as_jpegs(self):
        from PIL import Image
        status, headers, data = get('/samples/index.txt')
        self.assertEqual(status, 200)
        names = data.decode('ascii').split('\r\n')
        self.assertEqual(names.pop(), '')  # every line ends with CRLF
        self.assertEqual(names, ['photo%d.jpg' % n for n in range(1, 7)])
        shapes = set()
        for name in names:
            with self.subTest(name=name):
                status, headers, body = get('/samples/' + name)
                self.assertEqual(status, 200)
                self.assertEqual(headers['content-type'], 'image/jpeg')
                self.assertEqual(int(headers['content-length']), len(body))
                self.assertGreater(len(body), 150001)
                img = Image.open(io.BytesIO(body))
                self.assertEqual(img.format, 'JPEG')
                img.load()  # the whole stream decodes
                w, h = img.size
                self.assertTrue(2 <= len(body) * 8 / (w * h) <= 4, (w, h, len(body)))
                shapes.add((w > h) - (w < h))
        self.assertEqual(shapes, {-1, 0, 1})  # wide, tall and square


class TemplatesTest(ShopTest):
    def package(self, url):
        status, headers, data = get(url)
        self.assertEqual(status, 200)
        self.assertEqual(int(headers['content-length']), len(data))
        z = zipfile.ZipFile(io.BytesIO(data))
        return {n.replace('\\', '/'): z.read(n) for n in z.namelist() if not n.endswith('/')}

    def test_packages_follow_the_template_format(self):
        all_kinds = {}
        for url, tpid, pagecount, pagestyle in TEMPLATE_PACKAGES:
            with self.subTest(tpid=tpid):
                files = self.package(url)
                ini = read_ini(files['frameini.ini'])
                self.assertEqual(ini.getint('main', 'pagecount'), pagecount)
                self.assertEqual(ini.getint('main', 'pagestyle'), pagestyle)
                kinds = set()
                for n in range(1, pagecount + 1):
                    img = ('0%d.jpg' if n < 10 else '%d.jpg') % n
                    self.assertTrue(files[img].startswith(b'\xff\xd8\xff'), img)
                    sec = ('0%df' if n < 10 else '%df') % n
                    for j in range(1, ini.getint(sec, 'framecount') + 1):
                        lay = ini['%s_%d' % (sec, j)]
                        kind = int(lay['layclass'])
                        kinds.add(kind)
                        self.assertTrue('width' in lay or 'right' in lay)
                        mask = lay.get('maskfile', '0').replace('\\', '/')
                        if kind != 1:
                            self.assertIn(mask, files)
                        if lay.get('resmodif') == '1' and kind == 0:
                            self.assertIn(mask[:-4] + '_p.jpg', files)
                            self.assertIn(mask[:-4] + '_m.bmp', files)
                        if kind == 6:
                            self.assertIn(mask[:-6] + '_m.bmp', files)
                        if kind == 7:
                            self.assertTrue(os.path.basename(mask).startswith('black'))
                    for k in range(1, ini.getint(sec, 'textcount') + 1):
                        t = ini['%s_%dt' % (sec, k)]
                        self.assertRegex(t['offsetpt'], r'^\(-?\d+,-?\d+,\)$')
                        float(t['fontsize'])
                if pagestyle == 2:
                    self.assertTrue(files['left.bmp'].startswith(b'BM'))
                    self.assertTrue(files['right.bmp'].startswith(b'BM'))
                all_kinds[tpid] = kinds
        self.assertEqual(all_kinds['T1001'], {0, 1, 2, 6, 7})
        self.assertTrue({0, 1, 6}.issubset(all_kinds['T2001']))

    def test_text_escapes_and_noedit_appear(self):
        ini = read_ini(self.package('/zadadirud/templet/album/T1001.zip')['frameini.ini'])
        texts = [ini[s]['textstr'] for s in ini.sections() if s.endswith('t') and '_' in s]
        self.assertTrue(any('[r][n]' in t for t in texts))
        self.assertTrue(any(t.startswith('[space]') for t in texts))
        self.assertTrue(any(any('\u4e00' <= c <= '\u9fff' for c in t) for t in texts))
        self.assertEqual(ini.getint('04f', 'noedit'), 1)
        self.assertEqual(ini.getint('02f', 'eright'), 950)

    def test_spread_package_uses_backslash_member_names(self):
        status, _h, data = get('/zadadirud/templet/album/spread/T2001.zip')
        names = zipfile.ZipFile(io.BytesIO(data)).namelist()
        self.assertIn('mask\\heart.bmp', names)


class FormEndpointsTest(ShopTest):
    def test_update_date(self):
        self.assertEqual(reply_text('/zadadirud/updata/updata.asp', 'dir=1'), 'update=2018-11-08\n')
        fault(update_date='2019-01-20')
        self.assertEqual(reply_text('/zadadirud/updata/updata.asp', 'dir=1'), 'update=2019-01-20\n')

    def test_print_catalogue(self):
        reply = reply_text('/zadadirud/other/getproductini.asp', 'storeid=1&password=kovel')
        self.assertGreater(reply.find('status=0'), 0)
        ini = read_ini(reply.replace('<br>', '\r\n').encode('gbk'))
        n = ini.getint('prints', 'printsnumb')
        codes = [ini[str(i)]['pcode'] for i in range(1, n + 1)]
        self.assertIn('0000', codes)
        self.assertEqual(ini['A6']['x'], '6')
        self.assertEqual(ini['A6']['y'], '4')
        for bad in ('storeid=&password=kovel', 'storeid=1&password=x', 'storeid=2&password=kovel', 'password=kovel'):
            with self.subTest(bad=bad):
                self.assertEqual(reply_text('/zadadirud/other/getproductini.asp', bad), 'status=1%')

    def test_account_reply_names_the_ftp_account(self):
        for body in ('usercode=tester', 'usercode=poor', 'runnumber=20190107000001'):
            with self.subTest(body=body):
                reply = reply_text('/zadadirud/clientupload/GetServerInfo.asp', body)
                self.assertIn('status=0', reply)
                self.assertEqual(value(reply, 'host'), '127.0.0.1')
                self.assertEqual(value(reply, 'user'), info()['ftp_user'])
                self.assertEqual(int(value(reply, 'port')), info()['ftp_port'])
                sent = value(reply, 'password')
                self.assertNotEqual(sent, info()['ftp_password'])
                self.assertEqual(scramble.unscramble(sent), info()['ftp_password'])
        for bad in ('usercode=', 'usercode=nobody', 'usercode=Tester', 'runnumber=', 'runnumber=2019x', 'x=1'):
            with self.subTest(bad=bad):
                self.assertEqual(reply_text('/zadadirud/clientupload/GetServerInfo.asp', bad), 'status=1%')

    def test_create_dir(self):
        body = 'dirlist=2019-1-7\\;2019-1-7\\R77;2019-1-7\\R77\\photo;'
        self.assertIn('status=0', reply_text('/zadadirud/clientupload/CreateDir.asp', body))
        self.assertTrue(os.path.isdir(upload_path('2019-1-7', 'R77', 'photo')))
        for bad in ('dirlist=..\\x;', 'dirlist=', 'dirlist=a\\..\\..\\b;'):
            with self.subTest(bad=bad):
                self.assertNotIn('status=0', reply_text('/zadadirud/clientupload/CreateDir.asp', bad))

    def test_http_upload_then_size(self):
        name = '2019-1-7\\20190107000001\\photo\\照片 1.jpg'.encode('gbk')
        data = bytes(range(256)) * 20 + b'tail'
        status, _h, reply = request('POST', '/zadadirud/clientupload/dbupload.asp', frame(name, data),
                                    {'User-Agent': '/opt/x/Atrium.exe'})
        self.assertEqual(status, 200)
        self.assertIn(b'status=0', reply)
        with open(upload_path('2019-1-7', '20190107000001', 'photo', '照片 1.jpg'), 'rb') as f:
            self.assertEqual(f.read(), data)
        size = reply_text('/zadadirud/clientupload/getfilesize.asp', b'filename=' + name)
        self.assertIn('status=', size)
        self.assertEqual(int(value(size, 'filelong')), len(data))
        entry = [e for e in log_entries() if e['path'].endswith('dbupload.asp')][-1]
        self.assertEqual(entry['body_length'], len(data) + 256)
        self.assertEqual(entry['upload_name_text'], name.decode('gbk'))
        self.assertEqual(entry['user_agent'], '/opt/x/Atrium.exe')
        self.assertTrue(entry['upload_stored'])

    def test_http_upload_refuses_bad_frames(self):
        good = frame(b'2019-1-7\\R\\photo\\bad.jpg', b'12345')
        cases = {
            'wrong tag': good[:10] + b'Q-Tunnex' + good[18:],
            'count differs': b'6'.ljust(10, b'\0') + good[10:],
            'short header': good[:100],
            'outside the root': frame(b'..\\..\\evil.jpg', b'12345'),
        }
        for label, body in cases.items():
            with self.subTest(label):
                _s, _h, reply = request('POST', '/zadadirud/clientupload/dbupload.asp', body)
                self.assertIn(b'status=1', reply)
        self.assertFalse(os.path.exists(upload_path('2019-1-7', 'R', 'photo', 'bad.jpg')))
        self.assertFalse(os.path.exists(os.path.join(os.fsencode(info()['root']), b'evil.jpg')))
        reply = reply_text('/zadadirud/clientupload/getfilesize.asp', 'filename=2019-1-7\\R\\photo\\none.jpg')
        self.assertIn('status=', reply)
        self.assertEqual(value(reply, 'filelong'), '0')

    def test_md5(self):
        name = '2019-1-7\\R5\\包.zip'.encode('gbk')
        data = os.urandom(5000)
        os.makedirs(upload_path('2019-1-7', 'R5'), exist_ok=True)
        with open(upload_path('2019-1-7', 'R5', '包.zip'), 'wb') as f:
            f.write(data)
        reply = reply_text('/zadadirud/clientupload/getfilemd5.php', b'dstfile=' + escape(name))
        self.assertIn('status=0', reply)
        self.assertEqual(value(reply, 'md5code'), hashlib.md5(data).hexdigest())
        fault(wrong_md5='1')
        wrong = value(reply_text('/zadadirud/clientupload/getfilemd5.php', b'dstfile=' + escape(name)), 'md5code')
        self.assertRegex(wrong, '^[0-9a-f]{32}$')
        self.assertNotEqual(wrong, hashlib.md5(data).hexdigest())
        self.assertNotIn('status=0', reply_text('/zadadirud/clientupload/getfilemd5.php', 'dstfile=nope'))

    def test_order_confirmation_and_download_file(self):
        self.assertIn('status=1', reply_text('/zadadirud/webif/selffiletoorder.asp', 'orderid=20190107000042'))
        for forced in ('0', '2', '3'):
            fault(order_status=forced)
            self.assertEqual(reply_text('/zadadirud/webif/selffiletoorder.asp', 'orderid=2019'), 'status=%s%%' % forced)
        control('/__devshop/reset')
        # A package order of an account that cannot pay it.
        q = urllib.parse.urlencode({'user': 'poor', 'password': '123456', 'ptlist': 'P01:2:20|', 'editmode': '8',
                                    'runno': '00', 'memo': 'x'})
        _s, _h, page = get('/zadadirud/webif/sendorder.asp?' + q)
        run = links(page, 'toorder')[0].split('|')[1]
        self.assertIn('status=3', reply_text('/zadadirud/webif/selffiletoorder.asp', 'orderid=' + run))
        # createselfdlfile copies the package into the order's download folder.
        os.makedirs(upload_path('2019-1-7', run), exist_ok=True)
        with open(upload_path('2019-1-7', run, 'p.zip'), 'wb') as f:
            f.write(b'zipdata')
        body = b'srcfile=' + escape(('2019-1-7\\%s\\p.zip' % run).encode()) + ('&dlfile=2019-1-7\\%s\\' % run).encode()
        self.assertIn('status=1', reply_text('/zadadirud/webif/createselfdlfile.asp', body))
        with open(os.path.join(os.fsencode(info()['root']), b'download', b'2019-1-7', run.encode(), b'p.zip'),
                  'rb') as f:
            self.assertEqual(f.read(), b'zipdata')
        self.assertNotIn('status=1', reply_text('/zadadirud/webif/createselfdlfile.asp', 'srcfile=none&dlfile=x'))


class FormStrictnessTest(ShopTest):
    """The form endpoints read and decode their fields as the shop server does."""

    def put_upload(self, name_bytes, data=b'12345'):
        path = os.path.join(os.fsencode(info()['upload_root']), b'strict', name_bytes)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        return b'strict\\' + name_bytes

    def test_only_a_form_post_is_answered(self):
        path = '/zadadirud/updata/updata.asp'
        cases = [  # (method, content type or None, expected status)
            ('GET', None, 405),
            ('POST', None, 415),
            ('POST', 'text/plain', 415),
            ('POST', 'multipart/form-data; boundary=x', 415),
            ('POST', 'application/x-www-form-urlencoded', 200),
            ('POST', 'Application/X-WWW-Form-Urlencoded; charset=gbk', 200),
        ]
        for method, ctype, expected in cases:
            with self.subTest(method=method, ctype=ctype):
                headers = {'Content-Type': ctype} if ctype else {}
                status, _h, data = request(method, path + ('?dir=1' if method == 'GET' else ''),
                                           b'dir=1' if method == 'POST' else None, headers)
                self.assertEqual(status, expected)
                self.assertEqual(data.startswith(b'update='), expected == 200)

    def test_fields_come_from_the_body_only(self):
        status, _h, data = request('POST', '/zadadirud/updata/updata.asp?dir=1', b'',
                                   {'Content-Type': 'application/x-www-form-urlencoded'})
        self.assertEqual((status, data), (200, b'status=1%'))

    def test_values_are_decoded_as_a_form_decoder_does(self):
        remote = self.put_upload('a+b 照片.jpg'.encode('gbk'))
        size = lambda body: value(reply_text('/zadadirud/clientupload/getfilesize.asp', body), 'filelong')  # noqa
        cases = [  # (body, found)
            (b'filename=' + escape(remote), True),                      # "+" as %2B, blank as %20
            (b'filename=' + remote.replace(b' ', b'+').replace(b'a+b', b'a%2Bb'), True),  # "+" is a blank
            (b'filename=' + remote, False),                              # a raw "+" reads as a blank
            (b'filename=' + remote.replace('照片'.encode('gbk'), '照片'.encode('utf-8')), False),  # GBK only
        ]
        for body, found in cases:
            with self.subTest(body=body):
                self.assertEqual(size(body), '5' if found else '0')

    def test_reply_pad_lengthens_the_reply(self):
        fault(name='reply_pad', value='100000', path='/zadadirud/updata/')
        status, headers, data = post('/zadadirud/updata/updata.asp', 'dir=1')
        self.assertEqual(status, 200)
        self.assertEqual(int(headers['content-length']), len(data))
        self.assertEqual(len(data), len('update=2018-11-08\n') + 100000)
        self.assertTrue(data.startswith(b'update=2018-11-08\n'))

    def test_chunked_upload_is_refused(self):
        name = b'2019-1-7\\R\\photo\\chunked.jpg'
        body = frame(name, b'12345')
        chunked = b'%x\r\n%s\r\n0\r\n\r\n' % (len(body), body)
        status, _h, data = request('POST', '/zadadirud/clientupload/dbupload.asp', chunked,
                                   {'Transfer-Encoding': 'chunked', 'Content-Length': None})
        self.assertEqual(status, 411)
        self.assertNotIn(b'status=0', data)
        self.assertFalse(os.path.exists(upload_path('2019-1-7', 'R', 'photo', 'chunked.jpg')))


class FaultsTest(ShopTest):
    FILE = '/zadadirud/templet/album/T1001.zip'

    def full(self):
        return get(self.FILE)[2]

    def test_no_content_length(self):
        whole = self.full()
        fault(no_content_length='1')
        status, headers, data = get(self.FILE)
        self.assertNotIn('content-length', headers)
        self.assertEqual(data, whole)  # the body is complete, the length is just not announced

    def test_no_content_length_for_one_path(self):
        control('/__devshop/fault?no_content_length_path=/zadadirud/artframe/')
        self.assertIn('content-length', get(self.FILE)[1])
        self.assertNotIn('content-length', get('/zadadirud/artframe/yuanframe/yuanframe.txt')[1])

    def test_cut_after(self):
        fault(cut_after='5000')
        status, headers, data = get(self.FILE)
        self.assertEqual(len(data), 5000)
        self.assertGreater(int(headers['content-length']), 5000)

    def test_times_limits_a_fault(self):
        fault(name='cut_after', value='100', times='1')
        self.assertEqual(len(get(self.FILE)[2]), 100)
        self.assertEqual(get(self.FILE)[2], self.full())

    def test_slow_reply_delays_every_chunk(self):
        fault(slow_ms='40', slow_chunk='1024')
        started = time.monotonic()
        _s, _h, data = get('/zadadirud/artframe/yuanframe/image/yjf-0.zip')
        self.assertGreater(len(data), 2048)
        chunks = (len(data) + 1023) // 1024
        self.assertGreaterEqual(time.monotonic() - started, chunks * 0.04 * 0.9)

    def test_forced_http_status_and_reply(self):
        fault(name='http_status', value='500', path='/zadadirud/updata/')
        self.assertEqual(post('/zadadirud/updata/updata.asp', 'dir=1')[0], 500)
        self.assertEqual(get(self.FILE)[0], 200)
        fault(name='reply', value='status=0%md5code=abc%', path='/zadadirud/clientupload/getfilemd5.php')
        self.assertEqual(reply_text('/zadadirud/clientupload/getfilemd5.php', 'dstfile=x'), 'status=0%md5code=abc%')

    def test_one_connection_serves_several_files(self):
        # The library loaders fetch an index and its thumbnails over one connection.
        conn = http.client.HTTPConnection('127.0.0.1', info()['http_port'], timeout=20)
        first = None
        try:
            for path in ('/zadadirud/maskframe/heart/heart.txt', '/zadadirud/maskframe/heart/thumb/mk01.jpg',
                         '/zadadirud/maskframe/heart/thumb/mk02.jpg'):
                conn.request('GET', path, headers={'User-Agent': 'http-get-kovelzel'})
                resp = conn.getresponse()
                data = resp.read()
                self.assertEqual(resp.status, 200)
                self.assertEqual(int(resp.getheader('Content-Length')), len(data))
                first = first or conn.sock
                self.assertIs(conn.sock, first)  # still the same connection
        finally:
            conn.close()

    def test_unknown_file_and_escape_attempts(self):
        for target in ('/zadadirud/none.zip', '/zadadirud/../catalogue.ini', '/zadadirud/%2e%2e/catalogue.ini',
                       '/zadadirud/..%2f..%2fcatalogue.ini', '/..%2Fcatalogue.ini'):
            with self.subTest(target=target):
                self.assertEqual(get(target)[0], 404)


class RequestLogTest(ShopTest):
    def test_log_records_agent_headers_and_body(self):
        body = 'filename=2019-1-7\\R\\照片.jpg'.encode('gbk')
        request('POST', '/zadadirud/clientupload/getfilesize.asp', body,
                {'Content-Type': 'application/x-www-form-urlencoded', 'User-Agent': 'Q-TunnelC'})
        entries = [e for e in log_entries() if e['proto'] == 'http']
        self.assertEqual(len(entries), 1)  # control requests are not logged
        e = entries[0]
        self.assertEqual(e['method'], 'POST')
        self.assertEqual(e['user_agent'], 'Q-TunnelC')
        self.assertIn(['Content-Type', 'application/x-www-form-urlencoded'], e['headers'])
        self.assertEqual(e['body'].encode('latin-1'), body)
        self.assertEqual(e['body_text'], body.decode('gbk'))
        self.assertEqual(e['path'], '/zadadirud/clientupload/getfilesize.asp')
        later = control('/__devshop/log?since=%d' % e['seq'])
        self.assertEqual(later, b'')

    def test_query_fields_are_decoded_as_a_form_decoder_does(self):
        get(b'/zadadirud/help/mainhelp.asp?a=1&b=x+y%2B&memo=a%26b%3Dc%20%B4%BA&memo=2&flag&&e=&%E6%98%A5=%E6%98%A5')
        e = [e for e in log_entries() if e['proto'] == 'http'][-1]
        self.assertEqual(e['query_fields'], [['a', '1'], ['b', 'x y+'], ['memo', 'a&b=c 春'], ['memo', '2'],
                                             ['flag', ''], ['e', ''], ['春', '春']])


class FtpTest(ShopTest):
    def connect(self):
        # latin-1 on our side sends every byte of a GBK name as it is
        ftp = ftplib.FTP(encoding='latin-1', timeout=20)
        ftp.connect('127.0.0.1', info()['ftp_port'])
        ftp.login(info()['ftp_user'], info()['ftp_password'])
        ftp.set_pasv(True)
        return ftp

    @staticmethod
    def wire(text):
        return text.encode('gbk').decode('latin-1')

    def test_wrong_password_is_refused(self):
        ftp = ftplib.FTP(timeout=20)
        ftp.connect('127.0.0.1', info()['ftp_port'])
        with self.assertRaises(ftplib.error_perm):
            ftp.login(info()['ftp_user'], 'nope')
        ftp.close()

    def test_gbk_names_backslash_folders_stor_appe_list_delete(self):
        ftp = self.connect()
        ftp.mkd('2019-2-8')
        ftp.mkd(self.wire('2019-2-8\\20190107000009\\'))
        with self.assertRaises(ftplib.error_perm) as err:
            ftp.mkd('2019-2-8')
        self.assertTrue(str(err.exception).startswith('550'))
        remote = self.wire('2019-2-8\\20190107000009\\设计包.zip')
        ftp.storbinary('STOR ' + remote, io.BytesIO(b'a' * 10000), 8192)
        ftp.storbinary('APPE ' + remote, io.BytesIO(b'b' * 2345), 8192)
        path = upload_path('2019-2-8', '20190107000009', '设计包.zip')
        with open(path, 'rb') as f:
            self.assertEqual(f.read(), b'a' * 10000 + b'b' * 2345)
        self.assertEqual(ftp.size(remote), 12345)
        listing = []
        ftp.retrlines('LIST ' + remote, listing.append)
        self.assertEqual(len(listing), 1)
        self.assertIn(' 12345 ', listing[0])
        self.assertTrue(listing[0].endswith(self.wire('设计包.zip')))
        names = ftp.nlst(self.wire('2019-2-8\\20190107000009'))
        self.assertIn(self.wire('设计包.zip'), [n.replace('\\', '/').rsplit('/', 1)[-1] for n in names])
        ftp.delete(remote)
        self.assertFalse(os.path.exists(path))
        ftp.quit()
        cmds = [e for e in log_entries() if e['proto'] == 'ftp' and e.get('cmd') in ('STOR', 'APPE')]
        self.assertEqual([c['cmd'] for c in cmds], ['STOR', 'APPE'])
        self.assertEqual(cmds[0]['arg_text'], '2019-2-8\\20190107000009\\设计包.zip')
        self.assertFalse([e for e in log_entries() if e.get('cmd') == 'PASS' and e['arg'] != '******'])

    def test_drop_after_n_bytes_then_resume(self):
        data = os.urandom(100000)
        fault(name='ftp_drop_after', value='30000', times='1')
        ftp = self.connect()
        remote = 'drop.bin'
        with self.assertRaises((ftplib.Error, OSError, EOFError)):
            ftp.storbinary('STOR ' + remote, io.BytesIO(data), 8192)
            ftp.voidcmd('NOOP')
        ftp.close()
        path = upload_path('drop.bin')
        deadline = time.monotonic() + 5
        while os.path.getsize(path) != 30000 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(os.path.getsize(path), 30000)
        ftp = self.connect()  # the switch fired once; the resume goes through
        ftp.voidcmd('TYPE I')
        offset = ftp.size(remote)
        ftp.storbinary('APPE ' + remote, io.BytesIO(data[offset:]), 8192)
        ftp.quit()
        with open(path, 'rb') as f:
            self.assertEqual(f.read(), data)
        self.assertTrue([e for e in log_entries() if e.get('event') == 'dropped'])

    def test_passive_mode_only(self):
        ftp = self.connect()
        for cmd in ('PORT 127,0,0,1,156,64', 'EPRT |1|127.0.0.1|40000|'):
            with self.subTest(cmd=cmd):
                with self.assertRaises(ftplib.error_perm) as err:
                    ftp.sendcmd(cmd)
                self.assertTrue(str(err.exception).startswith('502'))
        ftp.storbinary('STOR active.bin', io.BytesIO(b'x'))
        ftp.quit()
        self.assertTrue(os.path.exists(upload_path('active.bin')))

    def test_size_in_binary_mode_only(self):
        ftp = self.connect()
        ftp.storbinary('STOR size.bin', io.BytesIO(b'x' * 300))
        cases = [('A', None, '550'), ('I', None, '213'), ('I', 'ftp_no_size', '502')]  # (type, switch, reply)
        for mode, switch, code in cases:
            with self.subTest(mode=mode, switch=switch):
                control('/__devshop/clearfaults')
                if switch:
                    fault(**{switch: '1'})
                ftp.voidcmd('TYPE ' + mode)
                try:
                    reply = ftp.sendcmd('SIZE size.bin')
                except ftplib.error_perm as err:
                    reply = str(err)
                self.assertTrue(reply.startswith(code), reply)
                if code == '213':
                    self.assertEqual(reply, '213 300')
        ftp.quit()

    def test_list_argument_is_a_pattern_as_on_unix_servers(self):
        ftp = self.connect()
        ftp.mkd('pat')
        names = ['x{1,2}.jpg', 'x1.jpg', '[a].jpg', 'a.jpg', 'q?.jpg']
        for name in names:
            ftp.storbinary('STOR pat/' + name, io.BytesIO(name.encode()))
        cases = [  # (LIST argument, names listed)
            ('pat/x{1,2}.jpg', ['x1.jpg']),
            ('pat/[a].jpg', ['a.jpg']),
            ('pat/q?.jpg', ['q?.jpg']),
            ('pat/*.jpg', names),
            ('pat/a.jpg', ['a.jpg']),
            ('pat/none{1,2}', []),
        ]
        for arg, listed in cases:
            with self.subTest(arg=arg):
                lines = []
                ftp.retrlines('LIST ' + arg, lines.append)
                self.assertEqual(sorted(line.split()[-1] for line in lines), sorted(listed))
                self.assertEqual(sorted(ftp.nlst(arg)), sorted(listed))
        ftp.cwd('pat')  # a folder's own listing names every file as it is
        lines = []
        ftp.retrlines('LIST', lines.append)
        self.assertEqual(sorted(line.split()[-1] for line in lines), sorted(names))
        ftp.quit()

    def test_dos_listing_switch(self):
        ftp = self.connect()
        ftp.mkd('dosl')
        ftp.mkd('dosl/sub')
        ftp.storbinary('STOR dosl/f 1.bin', io.BytesIO(b'x' * 1234))
        fault(ftp_dos_list='1')
        lines = []
        ftp.retrlines('LIST dosl', lines.append)
        self.assertEqual(len(lines), 2)
        self.assertRegex(lines[0], r'^\d\d-\d\d-\d\d  \d\d:\d\d[AP]M +1234 f 1\.bin$')
        self.assertRegex(lines[1], r'^\d\d-\d\d-\d\d  \d\d:\d\d[AP]M +<DIR> +sub$')
        control('/__devshop/clearfaults')
        lines = []
        ftp.retrlines('LIST dosl', lines.append)
        self.assertTrue(lines[0].startswith('-rw'))
        ftp.quit()



# ---------------------------------------------------------------- update package (begin)

class UpdatePackageTest(ShopTest):
    def package(self):
        status, headers, data = get('/zadadirud/updata/updata.patchkit')
        self.assertEqual(status, 200)
        self.assertEqual(headers['content-type'], 'application/zip')
        return data

    def test_package_carries_the_date_updata_asp_answers(self):
        with zipfile.ZipFile(io.BytesIO(self.package())) as z:
            self.assertEqual(z.read('ver_ctrl.ini'), b'[version_control]\r\nupdate=2018-11-08\r\n')
            copy_list = read_ini(z.read('updata.ini'))
        self.assertEqual(copy_list['idcount']['idcount'], '1')
        self.assertEqual(dict(copy_list['1']), {'sfile': 'ver_ctrl.ini', 'dfile': 'ver_ctrl.ini'})
        fault(update_date='2019-01-20')
        self.assertEqual(reply_text('/zadadirud/updata/updata.asp', 'dir=1'), 'update=2019-01-20\n')
        with zipfile.ZipFile(io.BytesIO(self.package())) as z:
            self.assertEqual(z.read('ver_ctrl.ini'), b'[version_control]\r\nupdate=2019-01-20\r\n')
        # Reading the date for the package does not use up a counted switch.
        self.assertEqual(reply_text('/zadadirud/updata/updata.asp', 'dir=1'), 'update=2019-01-20\n')

    def test_broken_and_escaping_packages(self):
        fault(update_package='broken')
        self.assertFalse(zipfile.is_zipfile(io.BytesIO(self.package())))
        fault(update_package='escape')
        with zipfile.ZipFile(io.BytesIO(self.package())) as z:
            self.assertIn('../escaped.txt', z.namelist())


class StandInUpdaterTest(ShopTest):
    """updata.py in a program directory of its own, with programs there that note their start."""

    def setUp(self):
        super().setUp()
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        os.symlink(os.path.join(HERE, 'updata.py'), os.path.join(self.dir, 'updata.exe'))
        for name in ('PatchKit', 'Atrium'):
            path = os.path.join(self.dir, name)
            with open(path, 'w') as f:
                f.write('#!/bin/sh\nprintf "%%s|" "$@" > "$(dirname "$0")/%s-args"\n' % name)
            os.chmod(path, 0o755)

    def tearDown(self):
        self.tmp.cleanup()
        super().tearDown()

    def write_param(self, text):
        with open(os.path.join(self.dir, 'param.ini'), 'wb') as f:
            f.write(text.encode('gbk'))

    def run_updater(self, *args):
        done = subprocess.run([os.path.join(self.dir, 'updata.exe')] + list(args), capture_output=True, timeout=60)
        return done.returncode

    def noted(self, name):
        path = os.path.join(self.dir, name + '-args')
        for _ in range(500):
            if os.path.exists(path) and os.path.getsize(path) > 0:
                with open(path) as f:
                    return f.read()
            time.sleep(0.01)
        return None

    def test_fetches_the_package_into_the_program_directory_and_starts_patchkit(self):
        fault(update_date='2019-01-20')
        self.write_param('[main]\r\nweb=127.0.0.1\r\nhttpport=%d\r\n' % info()['http_port'])
        self.assertEqual(self.run_updater('2019-01-20'), 0)
        with zipfile.ZipFile(os.path.join(self.dir, 'updata', 'updata.patchkit')) as z:
            self.assertIn(b'update=2019-01-20', z.read('ver_ctrl.ini'))
        self.assertEqual(self.noted('PatchKit'), '2019-01-20|')
        self.assertFalse(os.path.exists(os.path.join(self.dir, 'Atrium-args')))

    def test_without_a_package_it_starts_the_main_program_again(self):
        fault(http_status='404', path='/zadadirud/updata/updata.patchkit')
        self.write_param('[main]\r\nweb=127.0.0.1\r\nhttpport=%d\r\n' % info()['http_port'])
        self.assertEqual(self.run_updater('2019-01-20'), 1)
        self.assertEqual(self.noted('Atrium'), '|')
        self.assertFalse(os.path.exists(os.path.join(self.dir, 'updata', 'updata.patchkit')))
        self.assertEqual([n for n in os.listdir(os.path.join(self.dir, 'updata'))], [])

# ---------------------------------------------------------------- update package (end)


def cache_args():
    cache = os.environ.get('DEVSHOP_CONTENT_CACHE', '')
    return ['--content-cache', cache] if cache else []


class ExtraServer:
    """A second devshop of the test's own, started with extra options and stopped afterwards."""

    def __init__(self, tmp, name, extra=()):
        self.proc, self.info = start_server(os.path.join(tmp, name), cache_args() + list(extra))

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        self.proc.stdout.close()
        self.proc.stdin.close()

    def ftp(self, user=None, password=None, port=None):
        ftp = ftplib.FTP(encoding='latin-1', timeout=20)
        ftp.connect('127.0.0.1', port or self.info['ftp_port'])
        ftp.login(user or self.info['ftp_user'], password or self.info['ftp_password'])
        ftp.set_pasv(True)
        return ftp

    def post(self, path, body):
        conn = http.client.HTTPConnection('127.0.0.1', self.info['http_port'], timeout=20)
        try:
            conn.request('POST', path, body, {'Content-Type': 'application/x-www-form-urlencoded'})
            resp = conn.getresponse()
            return resp.status, resp.read()
        finally:
            conn.close()


class ServerOptionsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.servers = []

    def tearDown(self):
        for server in self.servers:
            server.stop()
        self.tmp.cleanup()

    def start(self, name, extra=()):
        server = ExtraServer(self.tmp.name, name, extra)
        self.servers.append(server)
        return server

    def test_account_reply_can_name_another_ftp_server(self):
        ftp_server = self.start('ftp')
        shop = self.start('shop', ['--account-host', '127.0.0.1', '--account-port', str(ftp_server.info['ftp_port']),
                                   '--account-user', ftp_server.info['ftp_user'],
                                   '--account-password', ftp_server.info['ftp_password'],
                                   '--upload-dir', ftp_server.info['upload_root']])
        self.assertEqual(shop.info['account_port'], ftp_server.info['ftp_port'])
        status, body = shop.post('/zadadirud/clientupload/GetServerInfo.asp', 'usercode=tester')
        reply = body.decode('gbk')
        self.assertEqual(status, 200)
        self.assertEqual(int(value(reply, 'port')), ftp_server.info['ftp_port'])
        self.assertNotEqual(int(value(reply, 'port')), shop.info['ftp_port'])
        password = scramble.unscramble(value(reply, 'password'))
        self.assertEqual(password, ftp_server.info['ftp_password'])
        # The named account logs in on the other server, and the shop answers for its files.
        ftp = ftp_server.ftp(value(reply, 'user'), password, int(value(reply, 'port')))
        data = os.urandom(3000)
        ftp.mkd('2019-1-7')
        ftp.mkd('2019-1-7\\R1\\')
        ftp.storbinary('STOR 2019-1-7\\R1\\p.zip', io.BytesIO(data))
        ftp.quit()
        _s, body = shop.post('/zadadirud/clientupload/getfilemd5.php', 'dstfile=2019-1-7\\R1\\p.zip')
        self.assertEqual(value(body.decode('gbk'), 'md5code'), hashlib.md5(data).hexdigest())

    def test_literal_backslash_keeps_the_name_whole(self):
        server = self.start('unix', ['--literal-backslash'])
        self.assertTrue(server.info['literal_backslash'])
        root = os.fsencode(server.info['upload_root'])
        ftp = server.ftp()
        ftp.mkd('2019-1-7')
        ftp.mkd('2019-1-7\\R2\\')
        data = os.urandom(5000)
        ftp.storbinary('STOR 2019-1-7\\R2\\p.zip', io.BytesIO(data))
        ftp.voidcmd('TYPE I')
        self.assertEqual(ftp.size('2019-1-7\\R2\\p.zip'), 5000)
        names = []
        ftp.retrlines('LIST', names.append)
        self.assertIn('2019-1-7\\R2\\p.zip', [n.split()[-1] for n in names])
        ftp.quit()
        # One file in the account's folder, its name holding the backslashes.
        with open(os.path.join(root, b'2019-1-7\\R2\\p.zip'), 'rb') as f:
            self.assertEqual(f.read(), data)
        self.assertFalse(os.path.exists(os.path.join(root, b'2019-1-7', b'R2', b'p.zip')))
        # The HTTP endpoints read the names the same way.
        _s, body = server.post('/zadadirud/clientupload/getfilesize.asp', 'filename=2019-1-7\\R2\\p.zip')
        self.assertEqual(value(body.decode('gbk'), 'filelong'), '5000')
        _s, body = server.post('/zadadirud/clientupload/getfilemd5.php', 'dstfile=2019-1-7\\R2\\p.zip')
        self.assertEqual(value(body.decode('gbk'), 'md5code'), hashlib.md5(data).hexdigest())


class UploadFaultsTest(ShopTest):
    UPLOAD = '/zadadirud/clientupload/dbupload.asp'

    def connect_ftp(self):
        ftp = ftplib.FTP(encoding='latin-1', timeout=20)
        ftp.connect('127.0.0.1', info()['ftp_port'])
        ftp.login(info()['ftp_user'], info()['ftp_password'])
        return ftp

    def test_http_drop_after_n_bytes_stores_nothing(self):
        data = os.urandom(200000)
        fault(name='http_drop_after', value='30000', times='1')
        with self.assertRaises((ConnectionError, http.client.HTTPException, OSError)):
            request('POST', self.UPLOAD, frame(b'drop\\h.jpg', data))
        self.assertFalse(os.path.exists(upload_path('drop', 'h.jpg')))
        self.assertTrue([e for e in log_entries() if e.get('event') == 'dropped' and e.get('bytes') == 30000])
        status, _h, reply = request('POST', self.UPLOAD, frame(b'drop\\h.jpg', data))  # fired once
        self.assertIn(b'status=0', reply)
        with open(upload_path('drop', 'h.jpg'), 'rb') as f:
            self.assertEqual(f.read(), data)

    def test_http_stall_reads_nothing_for_a_while(self):
        fault(http_stall_ms='800', http_stall_after='1000')
        started = time.monotonic()
        _s, _h, reply = request('POST', self.UPLOAD, frame(b'stall\\s.jpg', os.urandom(50000)))
        self.assertGreaterEqual(time.monotonic() - started, 0.75)
        self.assertIn(b'status=0', reply)

    def test_http_status_covers_every_upload_endpoint(self):
        for path, body in ((self.UPLOAD, frame(b'st\\a.jpg', b'12345')),
                           ('/zadadirud/clientupload/getfilesize.asp', b'filename=st\\a.jpg'),
                           ('/zadadirud/clientupload/getfilemd5.php', b'dstfile=st\\a.jpg'),
                           ('/zadadirud/clientupload/CreateDir.asp', b'dirlist=st\\;'),
                           ('/zadadirud/clientupload/GetServerInfo.asp', b'usercode=tester'),
                           ('/zadadirud/webif/selffiletoorder.asp', b'orderid=1')):
            for code in ('404', '503'):
                with self.subTest(path=path, code=code):
                    fault(name='http_status', value=code, path=path)
                    headers = {'Content-Type': 'application/x-www-form-urlencoded'} if path != self.UPLOAD else {}
                    status, _h, data = request('POST', path, body, headers)
                    self.assertEqual(status, int(code))
                    self.assertNotIn(b'status=0', data)
                    control('/__devshop/clearfaults')

    def test_wrong_size(self):
        request('POST', self.UPLOAD, frame(b'ws\\a.jpg', b'x' * 500))
        for delta, answered in (('1', '501'), ('-500', '0'), ('', '500')):
            with self.subTest(delta=delta):
                fault(wrong_size=delta)
                self.assertEqual(value(reply_text('/zadadirud/clientupload/getfilesize.asp', 'filename=ws\\a.jpg'),
                                       'filelong'), answered)

    def test_ftp_stall_reads_nothing_for_a_while_then_goes_on(self):
        fault(ftp_stall_ms='1000', ftp_stall_after='20000')
        data = os.urandom(100000)
        ftp = self.connect_ftp()
        started = time.monotonic()
        ftp.storbinary('STOR stall.bin', io.BytesIO(data), 8192)
        self.assertGreaterEqual(time.monotonic() - started, 0.95)
        ftp.quit()
        with open(upload_path('stall.bin'), 'rb') as f:
            self.assertEqual(f.read(), data)

    def test_ftp_restart_in_the_middle_of_a_transfer(self):
        fault(name='ftp_restart_after', value='30000', times='1')
        fault(ftp_restart_ms='700')
        data = os.urandom(200000)
        ftp = self.connect_ftp()
        with self.assertRaises((ftplib.Error, OSError, EOFError)):
            ftp.storbinary('STOR restart.bin', io.BytesIO(data), 8192)
            ftp.voidcmd('NOOP')
        ftp.close()
        # While it is down nobody gets in; then the same port and account take the resume.
        with self.assertRaises(OSError):
            socket.create_connection(('127.0.0.1', info()['ftp_port']), timeout=2).close()
        deadline = time.monotonic() + 10
        while True:
            try:
                ftp = self.connect_ftp()
                break
            except OSError:
                self.assertLess(time.monotonic(), deadline)
                time.sleep(0.1)
        ftp.voidcmd('TYPE I')
        offset = ftp.size('restart.bin')
        self.assertEqual(offset, 30000)
        ftp.storbinary('APPE restart.bin', io.BytesIO(data[offset:]), 8192)
        ftp.quit()
        with open(upload_path('restart.bin'), 'rb') as f:
            self.assertEqual(f.read(), data)
        events = [e.get('event') for e in log_entries() if e['proto'] == 'ftp' and 'event' in e]
        self.assertIn('restart', events)
        self.assertIn('restarted', events)


if __name__ == '__main__':
    unittest.main()
