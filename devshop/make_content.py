#!/usr/bin/python3
"""Generates devshop's sample content: templates and their packages, resource libraries,
category pages, help pages and the print catalogue.

Everything is drawn here (nothing binary is kept in the repository) and the output is the same
byte for byte on every run, so sizes written into index files stay valid and tests can rely on
them. Text files are GBK with CRLF line ends, as the shop's own files are.

Layout under ROOT:
    www/zadadirud/...      files served over HTTP (the URL path below the host)
    templet/<tpid>/        the sample templates unpacked (what a package holds)
    catalogue.ini          the print catalogue that getproductini.asp answers with
    www/samples/           camera-like sample photos and their index (for the demo and tests)
    upload/                FTP root and target of the HTTP upload (created by the server)
"""

import argparse
import io
import os
import zipfile

from PIL import Image, ImageDraw, ImageFilter

CONTENT_VERSION = '6'
MARKER = '.devshop-content'
ZIP_TIME = (2019, 1, 7, 10, 0, 0)

# Products on the main page: (product code, width, height, template id, name, kind code,
# template path, template sub-path). Run numbers are filled per page view by the server.
PRODUCTS = [
    ('P01', 10, 8, 'T1001', '10寸单页相册', '1000', 'album', ''),
    ('P02', 8, 8, 'T2001', '8寸对开相册', '1003', 'album', 'spread'),
    ('P03', 12, 8, 'T3001', '12寸台历', '4', 'calendar', ''),
    ('PR01', 1, 1, 'PR01', '照片冲印', '0001', 'print', ''),
]

# Packages offered on the package choice page: (id, product list text, caption).
PACKAGES = [
    ('PK01', 'P01:10寸单页相册:1|', '10寸单页相册设计包'),
    ('PK02', 'P03:12寸台历:2|', '12寸台历设计包(2本)'),
    ('PK03', 'P01:10寸单页相册:1|P03:12寸台历:1|', '相册加台历套装设计包'),
]

# Print catalogue: (code, name, x, y); 0000 is the free size.
CATALOGUE = [
    ('0000', '自定义尺寸', '0', '0'),
    ('A5', '5寸', '5', '3.5'),
    ('A6', '6寸', '6', '4'),
    ('A7', '7寸', '7', '5'),
    ('A8', '8寸', '8', '6'),
    ('A10', '10寸', '10', '8'),
]


# ---------------------------------------------------------------- encoders

def gbk(text):
    return text.encode('gbk')


def ini_bytes(sections):
    """sections: list of (name, [(key, value), ...]) -> GBK INI text with CRLF."""
    lines = []
    for name, items in sections:
        lines.append('[%s]' % name)
        for key, value in items:
            lines.append('%s=%s' % (key, value))
        lines.append('')
    return gbk('\r\n'.join(lines))


def encode(img, fmt):
    buf = io.BytesIO()
    if fmt == 'JPEG':
        img.convert('RGB').save(buf, 'JPEG', quality=85, dpi=(300, 300))
    elif fmt == 'BMP':
        img.convert('RGB').save(buf, 'BMP')  # 24-bit: masks are read by their first byte
    elif fmt == 'PNG':
        img.save(buf, 'PNG', optimize=False)
    elif fmt == 'GIF':
        img.convert('RGB').quantize(colors=128, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE).save(
            buf, 'GIF')
    else:
        raise ValueError(fmt)
    return buf.getvalue()


def ext_format(name):
    return {'jpg': 'JPEG', 'bmp': 'BMP', 'png': 'PNG', 'gif': 'GIF'}[name.rsplit('.', 1)[1].lower()]


def image_file(name, img):
    return encode(img, ext_format(name))


# ---------------------------------------------------------------- drawing

def gradient(w, h, top, bottom, horizontal=False):
    ramp = Image.linear_gradient('L')
    if horizontal:
        ramp = ramp.rotate(90, expand=True).transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    ramp = ramp.resize((w, h))
    return Image.composite(Image.new('RGB', (w, h), bottom), Image.new('RGB', (w, h), top), ramp)


def page_image(w, h, hue, label):
    top = ((hue * 37) % 200 + 40, (hue * 71) % 200 + 40, (hue * 113) % 200 + 40)
    bottom = tuple(min(255, c + 50) for c in top)
    img = gradient(w, h, top, bottom)
    d = ImageDraw.Draw(img)
    for k in range(5):
        r = 30 + 17 * k
        cx = (k * 211 + hue * 53) % w
        cy = (k * 137 + hue * 29) % h
        d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=(255, 255, 255), width=3)
    d.rectangle((8, 8, w - 9, h - 9), outline=(250, 250, 240), width=4)
    d.text((20, h - 30), label, fill=(255, 255, 255))
    return img


def shape_mask(w, h, shape):
    """White shape on black, the form of every mask picture."""
    img = Image.new('L', (w, h), 0)
    d = ImageDraw.Draw(img)
    if shape == 'round':
        d.ellipse((2, 2, w - 3, h - 3), fill=255)
    elif shape == 'heart':
        d.ellipse((w * 0.05, h * 0.05, w * 0.55, h * 0.5), fill=255)
        d.ellipse((w * 0.45, h * 0.05, w * 0.95, h * 0.5), fill=255)
        d.polygon([(w * 0.07, h * 0.35), (w * 0.93, h * 0.35), (w * 0.5, h * 0.95)], fill=255)
    elif shape == 'star':
        pts = []
        import math
        for i in range(10):
            r = (0.48 if i % 2 == 0 else 0.2) * min(w, h)
            a = math.pi / 2 + i * math.pi / 5
            pts.append((w / 2 + r * math.cos(a), h / 2 - r * math.sin(a)))
        d.polygon(pts, fill=255)
    elif shape == 'roundrect':
        d.rounded_rectangle((2, 2, w - 3, h - 3), radius=min(w, h) // 6, fill=255)
    else:
        d.rectangle((0, 0, w - 1, h - 1), fill=255)
    return img


def dress_mask(mask):
    """Companion "_m" picture: the shape shrunk and softened, so that the overlay shows in a rim."""
    w, h = mask.size
    inner = mask.filter(ImageFilter.MinFilter(15)).filter(ImageFilter.GaussianBlur(4))
    return inner


def overlay_picture(w, h, colour):
    img = gradient(w, h, colour, (255, 255, 255), horizontal=True)
    d = ImageDraw.Draw(img)
    for x in range(0, w, 24):
        d.line((x, 0, x, h), fill=colour, width=2)
    return img


def art_frame(w, h, colour):
    """Kind 6 art frame: an opaque oval ring with a transparent inside, and its photo mask."""
    frame = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(frame)
    d.rectangle((0, 0, w - 1, h - 1), fill=colour + (255,))
    d.ellipse((w * 0.12, h * 0.12, w * 0.88, h * 0.88), fill=(0, 0, 0, 0))
    d.ellipse((w * 0.09, h * 0.09, w * 0.91, h * 0.91), outline=(255, 255, 255, 255), width=4)
    mask = Image.new('L', (w, h), 0)
    ImageDraw.Draw(mask).ellipse((w * 0.12, h * 0.12, w * 0.88, h * 0.88), fill=255)
    return frame, mask


def stamp(w, h, shape, colour):
    alpha = shape_mask(w, h, shape)
    img = Image.new('RGBA', (w, h), colour + (255,))
    img.putalpha(alpha)
    return img


def black_stamp(w, h):
    img = Image.new('RGBA', (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for k in range(0, w, max(1, w // 8)):
        d.rectangle((k, h // 4, k + w // 16, h * 3 // 4), fill=(20, 20, 20, 230))
    d.line((0, h // 2, w, h // 2), fill=(0, 0, 0, 255), width=max(2, h // 10))
    return img


def gutter(w, h, left):
    """Shading multiplied into a spread page's inner strip: dark at the fold."""
    ramp = Image.linear_gradient('L').rotate(90, expand=True).resize((w, h))  # dark left .. light right
    ramp = ramp.point(lambda v: 150 + v * 105 // 255)
    if left:  # the left page's fold is on its right side
        ramp = ramp.transpose(Image.Transpose.FLIP_LEFT_RIGHT)
    return ramp


BORDER_THICKNESS = 30  # width of the edge tile: the band the frame covers along every side
BORDER_CORNER = 40  # corner tiles are drawn in the top-left orientation and turned for the others
BORDER_FILLET = 8  # radius of the rounded inner corner of the photo's window


def border_inner_corner():
    """Inner corner of the ring mask, top-left orientation: white where the frame shows (the band
    along the top and the left edge, and a fillet that rounds the photo's corner), black where the
    photo shows. The client draws it over the ring's corners after the black interior, so it must
    be white over the band: a black band would let the photo's white surround through."""
    t, n, r = BORDER_THICKNESS, BORDER_CORNER, BORDER_FILLET
    inner = Image.new('L', (n, n), 255)
    d = ImageDraw.Draw(inner)
    d.rectangle((t + r, t, n - 1, n - 1), fill=0)
    d.rectangle((t, t + r, n - 1, n - 1), fill=0)
    d.ellipse((t, t, t + 2 * r, t + 2 * r), fill=0)
    return inner


def border_tiles(name, colour):
    """Tiles of a border frame: colour corner and edge, outline corner and edge, inner corner."""
    t, n = BORDER_THICKNESS, BORDER_CORNER
    corner = Image.new('RGB', (n, n), colour)
    d = ImageDraw.Draw(corner)
    # The ornament stays inside the band; beyond it the photo shows except in the fillet.
    d.rectangle((5, 5, t - 6, t - 6), outline=(255, 255, 255), width=3)
    edge = gradient(t, 60, colour, tuple(min(255, c + 60) for c in colour), horizontal=True)
    ImageDraw.Draw(edge).line((t // 2, 0, t // 2, 59), fill=(255, 255, 255), width=2)
    outline_corner = Image.new('L', (n, n), 0)
    ImageDraw.Draw(outline_corner).pieslice((0, 0, 2 * n - 1, 2 * n - 1), 180, 270, fill=255)
    ImageDraw.Draw(outline_corner).rectangle((n // 2, n // 2, n - 1, n - 1), fill=255)
    outline_edge = Image.new('L', (t, 60), 255)
    inner = border_inner_corner()
    return {
        name + '_1.jpg': encode(corner, 'JPEG'),
        name + '_2.jpg': encode(edge, 'JPEG'),
        name + '_1.bmp': encode(outline_corner, 'BMP'),
        name + '_2.bmp': encode(outline_edge, 'BMP'),
        name + '_3.bmp': encode(inner, 'BMP'),
    }


def thumb(img, size=(96, 72), background=(255, 255, 255)):
    img = img.copy()
    if img.mode == 'RGBA':
        base = Image.new('RGB', img.size, background)
        base.paste(img, mask=img.split()[3])
        img = base
    img = img.convert('RGB')
    img.thumbnail(size)
    return img


# ---------------------------------------------------------------- templates

def layer(x, y, kind, maskfile=None, width=None, height=None, right=None, bottom=None, angle=0, resmodif=0):
    items = [('x', x), ('y', y)]
    if width is not None:
        items += [('width', width), ('height', height)]
    else:
        items += [('right', right), ('bottom', bottom)]
    items += [('anglenum', angle), ('layclass', kind), ('resmodif', resmodif)]
    if maskfile is not None:
        items.append(('maskfile', maskfile))
    return items


def text(textstr, x, y, size='24', align=1, colour=0, bold=False, italic=0, underline=0, font='宋体', angle=0,
         outline=0, linewidth='0', framecolor=16777215, linespace='0'):
    return [('textstr', textstr), ('textalign', align), ('fontunderline', underline), ('fontitalic', italic),
            ('textcolor', colour), ('fontsize', size), ('linespace', linespace), ('fontname', font),
            ('fontweight', 700 if bold else 100), ('offsetpt', '(%d,%d,)' % (x, y)), ('angle', angle),
            ('specific', outline), ('linewidth', linewidth), ('framecolor', framecolor)]


def page_section(n):
    return ('0%df' if n < 10 else '%df') % n


def page_file(n):
    return ('0%d.jpg' if n < 10 else '%d.jpg') % n


def template_ini(main, pages):
    """pages: list of dicts with keys head (list), layers (list of item lists), texts (list)."""
    sections = [('main', main)]
    for n, page in enumerate(pages, 1):
        sec = page_section(n)
        head = [('noedit', page.get('noedit', 0)), ('framecount', len(page['layers'])),
                ('textcount', len(page['texts']))]
        head += page.get('edit', [('eleft', 0), ('etop', 0), ('eright', 0), ('ebottom', 0)])
        sections.append((sec, head))
        for j, items in enumerate(page['layers'], 1):
            sections.append(('%s_%d' % (sec, j), items))
        for k, items in enumerate(page['texts'], 1):
            sections.append(('%s_%dt' % (sec, k), items))
    return ini_bytes(sections)


def decorations():
    """Pictures shared by the sample templates (paths relative to the template folder)."""
    files = {}
    heart = shape_mask(360, 480, 'heart')
    files['mask/heart.bmp'] = encode(heart, 'BMP')
    files['mask/heart_p.jpg'] = encode(overlay_picture(360, 480, (200, 60, 90)), 'JPEG')
    files['mask/heart_m.bmp'] = encode(dress_mask(heart), 'BMP')
    files['mask/round.bmp'] = encode(shape_mask(360, 360, 'round'), 'BMP')
    rr = shape_mask(400, 300, 'roundrect')
    files['mask/roundrect.bmp'] = encode(rr, 'BMP')
    files['mask/roundrect_p.jpg'] = encode(overlay_picture(400, 300, (60, 120, 200)), 'JPEG')
    files['mask/roundrect_m.bmp'] = encode(dress_mask(rr), 'BMP')
    files['deco/star.png'] = encode(stamp(200, 200, 'star', (250, 200, 30)), 'PNG')
    files['deco/blackline.png'] = encode(black_stamp(400, 60), 'PNG')
    frame, fmask = art_frame(400, 300, (120, 80, 40))
    files['deco/oval_p.png'] = encode(frame, 'PNG')
    files['deco/oval_m.bmp'] = encode(fmask, 'BMP')
    return files


def template_single():
    """T1001: single pages, every layer kind, text items with escapes."""
    w, h = 1000, 800
    pages = [
        {'layers': [
            layer(100, 150, 0, 'mask\\heart.bmp', width=360, height=480, resmodif=1),
            layer(620, 80, 2, 'deco\\star.png', width=200, height=200),
            layer(560, 340, 1, right=900, bottom=700),
        ], 'texts': [
            text('我的相册[r][n]2019', 520, 40, size='48', align=2, colour=255, bold=True, font='黑体',
                 outline=1, linewidth='2', linespace='4'),
            text('[space] 前导空格的文字', 100, 700, size='20.5', angle=-10),
        ]},
        {'edit': [('eleft', 50), ('etop', 40), ('eright', 950), ('ebottom', 760)], 'layers': [
            layer(80, 100, 6, 'deco\\oval_p.png', width=400, height=300, angle=15, resmodif=1),
            layer(520, 60, 7, 'deco\\blackline.png', width=400, height=60),
            layer(540, 200, 0, 'mask\\round.bmp', width=360, height=360, angle=-20),
        ], 'texts': [
            text('第一行[r][n]第二行', 900, 600, size='28', align=3, colour=32768, italic=1, underline=1),
        ]},
        {'layers': [
            layer(60, 60, 1, width=420, height=320),
            layer(520, 380, 0, 'mask\\roundrect.bmp', width=400, height=300, resmodif=1),
        ], 'texts': [
            text('美好时光', 560, 120, size='36', align=1, colour=16711680, font='楷体', angle=8),
        ]},
        {'noedit': 1, 'layers': [
            layer(400, 300, 2, 'deco\\star.png', width=200, height=200),
        ], 'texts': [
            text('封底', 450, 650, size='24', align=2),
        ]},
    ]
    main = [('pagecount', len(pages)), ('pagestyle', 1), ('ptstyle', 0), ('pageturn', 0), ('numlimit', 0),
            ('printcolor', 0)]
    files = {'frameini.ini': template_ini(main, pages)}
    for n in range(1, len(pages) + 1):
        files[page_file(n)] = encode(page_image(w, h, n, 'T1001 page %d' % n), 'JPEG')
    files.update(decorations())
    return files


def template_spread():
    """T2001: two-page spreads with gutter shading; photos dropped outside frames become backgrounds."""
    w, h = 800, 800
    pages = []
    for n in range(1, 7):
        layers = [layer(80, 120, 0, 'mask\\round.bmp', width=300, height=300, angle=5 * n)]
        if n % 2 == 0:
            layers.append(layer(420, 420, 1, width=300, height=240))
            layers.append(layer(430, 80, 6, 'deco\\oval_p.png', width=320, height=240, resmodif=1))
        else:
            layers.append(layer(420, 400, 0, 'mask\\heart.bmp', width=270, height=360, resmodif=1))
            layers.append(layer(600, 60, 2, 'deco\\star.png', width=150, height=150))
        texts = [text('第%d页' % n, 80, 700, size='30', align=1, colour=8421504)]
        pages.append({'layers': layers, 'texts': texts, 'noedit': 1 if n == 6 else 0})
    main = [('pagecount', len(pages)), ('pagestyle', 2), ('ptstyle', 1), ('pageturn', 1), ('numlimit', 0),
            ('printcolor', 0)]
    files = {'frameini.ini': template_ini(main, pages)}
    for n in range(1, len(pages) + 1):
        files[page_file(n)] = encode(page_image(w, h, 10 + n, 'T2001 page %d' % n), 'JPEG')
    files['left.bmp'] = encode(gutter(60, h, True), 'BMP')
    files['right.bmp'] = encode(gutter(60, h, False), 'BMP')
    files.update(decorations())
    return files


MONTHS = ['一月', '二月', '三月', '四月', '五月', '六月', '七月', '八月', '九月', '十月', '十一月', '十二月']


def template_calendar():
    """T3001: a cover and twelve month pages, so page sections run past 09f."""
    w, h = 900, 600
    pages = [{'layers': [layer(150, 80, 0, 'mask\\roundrect.bmp', width=600, height=450, resmodif=1)],
              'texts': [text('2019年台历', 450, 20, size='40', align=2, bold=True, outline=1, linewidth='1.5',
                             framecolor=0, colour=16777215)]}]
    for m, name in enumerate(MONTHS, 1):
        pages.append({'layers': [layer(40, 40, 0, 'mask\\round.bmp', width=380, height=380),
                                 layer(470, 60, 1, right=860, bottom=360)],
                      'texts': [text(name, 470, 420, size='32', align=1, colour=m * 1000),
                                text('日 一 二 三 四 五 六[r][n]1 2 3 4 5 6 7', 470, 480, size='18')]})
    main = [('pagecount', len(pages)), ('pagestyle', 1), ('ptstyle', 0), ('pageturn', 0), ('numlimit', 12),
            ('printcolor', 1)]
    files = {'frameini.ini': template_ini(main, pages)}
    for n in range(1, len(pages) + 1):
        files[page_file(n)] = encode(page_image(w, h, 30 + n, 'T3001 page %d' % n), 'JPEG')
    files.update(decorations())
    return files


def zip_bytes(files, backslash_names=False, dir_entries=False):
    """A template package. Member names are relative to the template folder."""
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w', zipfile.ZIP_DEFLATED) as z:
        done_dirs = set()
        for name in sorted(files):
            if dir_entries and '/' in name:
                folder = name.rsplit('/', 1)[0] + '/'
                if folder not in done_dirs:
                    done_dirs.add(folder)
                    z.writestr(zipfile.ZipInfo(folder, ZIP_TIME), b'')
            member = name.replace('/', '\\') if backslash_names else name
            info = zipfile.ZipInfo(member, ZIP_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, files[name])
    return buf.getvalue()


# ---------------------------------------------------------------- libraries

def library_index(items):
    """items: list of (name, thumb bytes, full bytes) -> index text."""
    sections = [('main', [('fc', len(items))])]
    for i, (name, th, full) in enumerate(items, 1):
        sections.append((str(i), [('fn', name), ('ss', len(th)), ('bs', len(full))]))
    return ini_bytes(sections)


class Writer:
    def __init__(self, root):
        self.root = os.fsencode(root)

    def put(self, rel, data):
        """rel: a '/'-separated path (str, stored GBK-encoded on disk, as the wire names it)."""
        parts = [gbk(p) for p in rel.split('/') if p]
        path = os.path.join(self.root, *parts)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


def build_libraries(out):
    www = 'www/zadadirud/'
    categories = {}

    def category(lib, cat, caption, items, thumb_ext, full_ext):
        listed = []
        for name, thumb_img, full in items:
            th = encode(thumb_img, ext_format('x.' + thumb_ext))
            out.put('%s%s/%s/thumb/%s.%s' % (www, lib, cat, name, thumb_ext), th)
            out.put('%s%s/%s/image/%s.%s' % (www, lib, cat, name, full_ext), full)
            listed.append((name, th, full))
        out.put('%s%s/%s/%s.txt' % (www, lib, cat, cat), library_index(listed))
        categories.setdefault(lib, []).append((cat, caption))

    # Art frames: border-frame packages (tiles) and art-frame packages (pictures with masks).
    border = []
    for name, colour in (('yjf-0', (200, 160, 60)), ('yjf-1', (60, 90, 170))):
        tiles = border_tiles(name, colour)
        preview = Image.new('RGB', (120, 90), (255, 255, 255))
        ImageDraw.Draw(preview).rectangle((4, 4, 115, 85), outline=colour, width=10)
        border.append((name, thumb(preview), zip_bytes(tiles)))
    category('artframe', 'yuanframe', '简约边框', border, 'gif', 'zip')
    frame, fmask = art_frame(400, 300, (150, 50, 50))
    af01 = {'af01_p.png': encode(frame, 'PNG'), 'af01_m.bmp': encode(fmask, 'BMP')}
    rr = shape_mask(400, 300, 'roundrect')
    af02 = {'af02_p.jpg': encode(overlay_picture(400, 300, (40, 140, 90)), 'JPEG'), 'af02.bmp': encode(rr, 'BMP'),
            'af02_m.bmp': encode(dress_mask(rr), 'BMP')}
    category('artframe', 'huabian', '艺术相框', [('af01', thumb(frame), zip_bytes(af01)),
                                                 ('af02', thumb(overlay_picture(400, 300, (40, 140, 90))),
                                                  zip_bytes(af02))], 'gif', 'zip')

    # Masks: the full item is the mask picture; its companions lie beside it.
    for cat, caption, shapes in (('heart', '心形', (('mk01', 'heart'), ('mk02', 'round'))),
                                 ('shape', '几何', (('mk03', 'star'), ('mk04', 'roundrect')))):
        items = []
        for name, shape in shapes:
            m = shape_mask(300, 300, shape)
            items.append((name, thumb(m), encode(m, 'BMP')))
            out.put('%smaskframe/%s/image/%s_p.jpg' % (www, cat, name),
                    encode(overlay_picture(300, 300, (180, 90, 140)), 'JPEG'))
            out.put('%smaskframe/%s/image/%s_m.bmp' % (www, cat, name), encode(dress_mask(m), 'BMP'))
        category('maskframe', cat, caption, items, 'jpg', 'bmp')

    # Stamps: a package holding the picture; names beginning with "black" are black stamps.
    for cat, caption, defs in (('cartoon', '卡通', (('st01', 'star', (240, 180, 20)), ('black01', None, None))),
                               ('节日', '节日', (('st02', 'heart', (220, 40, 60)), ('blackstar', None, None)))):
        items = []
        for name, shape, colour in defs:
            img = stamp(200, 200, shape, colour) if shape else black_stamp(240, 80)
            items.append((name, thumb(img), zip_bytes({name + '.png': encode(img, 'PNG')})))
        category('sigil', cat, caption, items, 'jpg', 'zip')

    # Background pictures, one folder per orientation letter (w wide, h tall, m square).
    sizes = {'w': (1200, 800), 'h': (800, 1200), 'm': (1000, 1000)}
    for cat, caption, hue in (('scenery', '风景', 3), ('pattern', '花纹', 7)):
        for letter, (w, h) in sizes.items():
            items = []
            for k in (1, 2):
                img = page_image(w, h, hue * 10 + k, '%s_%s bg%d' % (cat, letter, k))
                items.append(('%s%d' % (cat[:2], k), thumb(img), encode(img, 'JPEG')))
            category('backescape', '%s_%s' % (cat, letter), caption, items, 'jpg', 'jpg')
    # The page names the category only; the client adds the orientation letter itself.
    categories['backescape'] = [('scenery', '风景'), ('pattern', '花纹')]

    # Gradient list: the category folder is empty, so the index is "backcolor/.txt".
    grads = []
    for k, (a, b) in enumerate((((255, 200, 200), (120, 20, 40)), ((200, 230, 255), (20, 60, 140)),
                                ((255, 255, 200), (200, 120, 0)), ((230, 255, 230), (20, 110, 40))), 1):
        g = gradient(400, 320, a, b)
        th = encode(g, 'GIF')
        out.put('%sbackcolor/thumb/g%02d.gif' % (www, k), th)
        grads.append(('g%02d' % k, th, th))
    out.put('%sbackcolor/.txt' % www, library_index(grads))

    for lib, cats in categories.items():
        out.put('%s%s/bkclass.html' % (www, lib), category_page(lib, cats))


LIBRARY_CAPTIONS = {'artframe': '相框库', 'maskframe': '蒙版库', 'sigil': '饰品库', 'backescape': '背景库'}


def html_page(title, body):
    return gbk('<!DOCTYPE html>\r\n<html><head><meta http-equiv="Content-Type" content="text/html; charset=gbk">'
               '<title>%s</title><style>body{font-family:sans-serif;font-size:13px;margin:6px}'
               'a{display:block;margin:4px 0}</style></head>\r\n<body>\r\n%s\r\n</body></html>\r\n' % (title, body))


def category_page(lib, cats):
    links = '\r\n'.join('<a id="cat-%s" href="#%s">%s</a>' % (c, c, cap) for c, cap in cats)
    return html_page(LIBRARY_CAPTIONS[lib], '<b>%s</b>\r\n%s' % (LIBRARY_CAPTIONS[lib], links))


def build_pages(out):
    www = 'www/zadadirud/'
    out.put(www + 'help/index.htm', html_page('操作帮助', '<h2>操作帮助</h2><p>1. 在产品页选择产品,点击进入编辑。</p>'
                                              '<p>2. 将照片拖入相框,添加文字与装饰。</p><p>3. 点击"下单",登录后确认订单。</p>'))
    out.put(www + 'other/exphelp.htm', html_page('冲印帮助', '<h2>照片冲印帮助</h2><p>导入照片,选择尺寸、裁切方式与数量后下单。</p>'))


def catalogue_ini():
    sections = [('prints', [('printsnumb', len(CATALOGUE))])]
    sections += [(str(i), [('pcode', code)]) for i, (code, _n, _x, _y) in enumerate(CATALOGUE, 1)]
    sections += [(code, [('name', name), ('x', x), ('y', y)]) for code, name, x, y in CATALOGUE]
    return ini_bytes(sections)


# ---------------------------------------------------------------- sample photos

# (name, width, height, seed): camera-sized photos in both orientations and square.
SAMPLE_PHOTOS = [
    ('photo1.jpg', 2400, 1600, 1),
    ('photo2.jpg', 1600, 2400, 2),
    ('photo3.jpg', 2000, 2000, 3),
    ('photo4.jpg', 2400, 1600, 4),
    ('photo5.jpg', 1600, 2400, 5),
    ('photo6.jpg', 2000, 2000, 6),
]


def noise(rng, w, h):
    """Uniform grey noise from a seeded generator, so every run draws the same bytes."""
    return Image.frombytes('L', (w, h), rng.randbytes(w * h))


def sample_photo(w, h, seed):
    """A picture that encodes like a camera's photo: a sky-to-ground gradient, soft blurred shapes,
    a few sharp-edged ones, cloudy light and shade, and fine grain, so that JPEG needs about
    2-4 bits per pixel."""
    import random
    rng = random.Random(seed)

    def colour():
        return tuple(rng.randrange(30, 230) for _ in range(3))

    sky, horizon, ground = colour(), colour(), colour()
    split = h * rng.randrange(35, 65) // 100
    img = Image.new('RGB', (w, h))
    img.paste(gradient(w, split, sky, horizon), (0, 0))
    img.paste(gradient(w, h - split, horizon, ground), (0, split))
    d = ImageDraw.Draw(img)
    for _ in range(14):
        r = rng.randrange(min(w, h) // 20, min(w, h) // 4)
        cx, cy = rng.randrange(w), rng.randrange(h)
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=colour())
    img = img.filter(ImageFilter.GaussianBlur(min(w, h) // 60))
    d = ImageDraw.Draw(img)
    for _ in range(5):  # things in focus: sharp edges
        x, y = rng.randrange(w), rng.randrange(split // 2, h)
        bw, bh = rng.randrange(w // 16, w // 5), rng.randrange(h // 12, h // 3)
        d.rectangle((x, y - bh, x + bw, y), fill=colour())
        d.polygon([(x, y - bh), (x + bw // 2, y - bh - bh // 3), (x + bw, y - bh)], fill=colour())
    # Light and shade: coarse noise blown up smoothly.
    shade = noise(rng, w // 50, h // 50).resize((w, h), Image.Resampling.BICUBIC)
    shade = shade.filter(ImageFilter.GaussianBlur(min(w, h) // 100))
    img = Image.composite(img.point(lambda v: min(255, v * 5 // 4)), img.point(lambda v: v * 3 // 4), shade)
    # Texture: detail as of foliage or fabric, and the sensor's grain.
    detail = noise(rng, w // 2, h // 2).resize((w, h), Image.Resampling.BICUBIC)
    grain = noise(rng, w, h).filter(ImageFilter.GaussianBlur(0.4))
    texture = Image.blend(detail, grain, 0.7).point(lambda v: 128 + (v - 128) * 4 // 5)
    img = Image.composite(img.point(lambda v: min(255, v + 30)), img.point(lambda v: max(0, v - 30)), texture)
    buf = io.BytesIO()
    img.save(buf, 'JPEG', quality=90, dpi=(300, 300))
    return buf.getvalue()


def build_samples(out):
    names = []
    for name, w, h, seed in SAMPLE_PHOTOS:
        out.put('www/samples/' + name, sample_photo(w, h, seed))
        names.append(name)
    out.put('www/samples/index.txt', ('\r\n'.join(names) + '\r\n').encode('ascii'))


TEMPLATES = [
    # (template id, files builder, package URL path, backslash member names, directory entries)
    ('T1001', template_single, 'album/T1001.zip', False, True),
    ('T2001', template_spread, 'album/spread/T2001.zip', True, False),
    ('T3001', template_calendar, 'calendar/T3001.zip', False, False),
]


def build(root):
    out = Writer(root)
    for tpid, builder, url, backslash, dirs in TEMPLATES:
        files = builder()
        for name, data in files.items():
            out.put('templet/%s/%s' % (tpid, name), data)
        out.put('www/zadadirud/templet/' + url, zip_bytes(files, backslash, dirs))
    build_libraries(out)
    build_pages(out)
    build_samples(out)
    out.put('catalogue.ini', catalogue_ini())
    with open(os.path.join(root, MARKER), 'w') as f:
        f.write(CONTENT_VERSION)


def ensure(root):
    """Generates the content into root unless this version is already there."""
    try:
        with open(os.path.join(root, MARKER)) as f:
            if f.read().strip() == CONTENT_VERSION:
                return False
    except OSError:
        pass
    os.makedirs(root, exist_ok=True)
    build(root)
    return True


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--root', required=True)
    ap.add_argument('--force', action='store_true', help='generate even when the content is present')
    args = ap.parse_args()
    if args.force:
        os.makedirs(args.root, exist_ok=True)
        build(args.root)
    else:
        ensure(args.root)


if __name__ == '__main__':
    main()
