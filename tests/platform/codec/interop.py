#!/usr/bin/env python3
"""Interop fixtures for the codec tests, made with independent tools (Python PIL, ImageMagick).

  interop.py make DIR      writes sample files of every variant the readers must open, the RGBA
                           pixels PIL decodes from each (NAME.rgba), and DIR/manifest.txt with
                           one line per file: name, tolerance.
  interop.py decode FILE OUT
                           writes PIL's decoding of FILE as: width, height (4 bytes each, little
                           endian) and RGBA rows top-down.
"""
import io
import os
import struct
import subprocess
import sys

from PIL import Image

MAGICK = "convert-im6.q16"


def sample(w=37, h=23):
    """A small image with gradients, flat areas and odd sizes to catch padding faults."""
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for y in range(h):
        for x in range(w):
            px[x, y] = ((x * 7) & 255, (y * 11) & 255, ((x + y) * 5) & 255, 255)
    for y in range(5, 9):
        for x in range(3, 30):
            px[x, y] = (250, 20, 30, 255)
    return img


def sample_alpha():
    img = sample()
    px = img.load()
    for y in range(img.height):
        for x in range(img.width):
            r, g, b, _ = px[x, y]
            px[x, y] = (r, g, b, (x * 255 // (img.width - 1)) if y > 2 else 0)
    return img


def write_ref(path, img):
    rgba = img.convert("RGBA")
    with open(path, "wb") as f:
        f.write(struct.pack("<II", rgba.width, rgba.height))
        f.write(rgba.tobytes())


def magick(args):
    subprocess.run([MAGICK] + args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def bmp_file(header, table, rows):
    off = 14 + len(header) + len(table)
    return b"BM" + struct.pack("<IHHI", off + len(rows), 0, 0, off) + header + table + rows


def bmp_v4_32(img):
    """32-bit bit fields with an alpha mask in a 108-byte header, bottom-up."""
    w, h = img.size
    rows = b"".join(img.crop((0, y, w, y + 1)).tobytes("raw", "BGRA") for y in range(h - 1, -1, -1))
    header = struct.pack("<IiiHHIIiiII", 108, w, h, 1, 32, 3, len(rows), 2835, 2835, 0, 0)
    header += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += b"sRGB" + bytes(36) + bytes(12)
    return bmp_file(header, b"", rows)


def bmp_last_row_unpadded(img):
    """24 bits, bottom-up, the file ending right after the last row's pixels (no padding)."""
    w, h = img.size
    stride = (w * 3 + 3) & ~3
    assert stride > w * 3
    rows = b"".join(img.crop((0, y, w, y + 1)).tobytes("raw", "BGR").ljust(stride, b"\0")
                    for y in range(h - 1, -1, -1))
    rows = rows[:len(rows) - (stride - w * 3)]
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return bmp_file(header, b"", rows)


def bmp_topdown_24(img):
    w, h = img.size
    stride = (w * 3 + 3) & ~3
    rows = b"".join(img.crop((0, y, w, y + 1)).tobytes("raw", "BGR").ljust(stride, b"\0")
                    for y in range(h))
    header = struct.pack("<IiiHHIIiiII", 40, w, -h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return bmp_file(header, b"", rows)


def palette_table(img, entries):
    p = img.getpalette()[: 3 * entries]
    p += [0] * (3 * entries - len(p))
    return b"".join(bytes((p[3 * i + 2], p[3 * i + 1], p[3 * i], 0)) for i in range(entries))


def bmp_rle4(img):
    """RLE4 with encoded runs, absolute runs and end-of-line codes."""
    w, h = img.size
    px = img.load()
    data = bytearray()
    for y in range(h - 1, -1, -1):
        row = [px[x, y] for x in range(w)]
        x = 0
        while x < w:
            run = 1
            while x + run < w and run < 255 and row[x + run] == row[x]:
                run += 1
            if run >= 3 or w - x < 3:
                data += bytes((run, (row[x] << 4) | row[x]))
                x += run
            else:
                n = min(w - x, 8)
                nib = row[x:x + n] + [0] * (n & 1)
                chunk = bytes((nib[i] << 4) | nib[i + 1] for i in range(0, len(nib), 2))
                data += bytes((0, n)) + chunk + (b"\0" if len(chunk) & 1 else b"")
                x += n
        data += b"\0\0"
    data += b"\0\1"
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 2, len(data), 2835, 2835, 16, 0)
    return bmp_file(header, palette_table(img, 16), bytes(data))


def bmp_core_8(img):
    """OS/2 12-byte header with 3-byte table entries."""
    w, h = img.size
    stride = (w + 3) & ~3
    rows = b"".join(img.crop((0, y, w, y + 1)).tobytes().ljust(stride, b"\0")
                    for y in range(h - 1, -1, -1))
    header = struct.pack("<IHHHH", 12, w, h, 1, 8)
    p = img.getpalette()[:768]
    p += [0] * (768 - len(p))
    table = b"".join(bytes((p[3 * i + 2], p[3 * i + 1], p[3 * i])) for i in range(256))
    return bmp_file(header, table, rows)


def pcx_4plane(img):
    """16 colours as four 1-bit planes with the palette in the header, run-length encoded."""
    w, h = img.size
    px = img.load()
    bpl = ((w + 7) // 8 + 1) & ~1
    p = img.getpalette()[:48]
    p += [0] * (48 - len(p))
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1, 1, 0, 0, w - 1, h - 1, 72, 72)
    header += bytes(p) + b"\0" + struct.pack("<BHH", 4, bpl, 1)
    header = header.ljust(128, b"\0")
    data = bytearray()
    for y in range(h):
        for plane in range(4):
            line = bytearray(bpl)
            for x in range(w):
                if (px[x, y] >> plane) & 1:
                    line[x >> 3] |= 0x80 >> (x & 7)
            for b in line:
                if b >= 0xC0:
                    data += bytes((0xC1, b))
                else:
                    data.append(b)
    return header + bytes(data)


def pcx_4bpp_packed(img, rle=True):
    """16 colours as one plane of 4-bit pixels (two a byte, high nibble first), palette in the
    header; run-length encoded with runs, or raw."""
    w, h = img.size
    px = img.load()
    bpl = ((w + 1) // 2 + 1) & ~1
    p = img.getpalette()[:48]
    p += [0] * (48 - len(p))
    header = struct.pack("<BBBBHHHHHH", 10, 5, 1 if rle else 0, 4, 0, 0, w - 1, h - 1, 72, 72)
    header += bytes(p) + b"\0" + struct.pack("<BHH", 1, bpl, 1)
    header = header.ljust(128, b"\0")
    data = bytearray()
    for y in range(h):
        line = bytearray(bpl)
        for x in range(w):
            line[x >> 1] |= px[x, y] << (0 if x & 1 else 4)
        i = 0
        while i < len(line):
            run = 1
            while rle and i + run < len(line) and run < 63 and line[i + run] == line[i]:
                run += 1
            if rle and (run > 1 or line[i] >= 0xC0):
                data += bytes((0xC0 | run, line[i]))
            else:
                data.append(line[i])
            i += run
    return header + bytes(data)


def psd_raw(img):
    """A PSD without layers whose merged image is stored raw, one plane per channel."""
    w, h = img.size
    planes = img.split()
    mode = 1 if img.mode in ("L", "LA") else 3
    header = b"8BPS" + struct.pack(">H6xHIIHH", 1, len(planes), h, w, 8, mode)
    return header + struct.pack(">III", 0, 0, 0) + struct.pack(">H", 0) + b"".join(
        p.tobytes() for p in planes)


def bgr555(px):
    r, g, b = px[:3]
    return struct.pack("<H", ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))


def tga_15_right_to_left(img):
    """Type 2, 15 bits, rows bottom-up and pixels stored right to left."""
    w, h = img.size
    px = img.load()
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, w, h, 15, 0x10)
    data = b"".join(bgr555(px[x, y]) for y in range(h - 1, -1, -1) for x in range(w - 1, -1, -1))
    return header + data


def tga_rle16_top(img):
    """Type 10, 16 bits, top-down, with run packets that cross row ends."""
    w, h = img.size
    px = img.load()
    pixels = [bgr555(px[x, y]) for y in range(h) for x in range(w)]
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, w, h, 16, 0x20)
    data = bytearray()
    i = 0
    while i < len(pixels):
        run = 1
        while i + run < len(pixels) and run < 128 and pixels[i + run] == pixels[i]:
            run += 1
        if run > 1:
            data += bytes((0x80 | (run - 1),)) + pixels[i]
        else:
            n = 1
            while i + n < len(pixels) and n < 128 and pixels[i + n] != pixels[i + n - 1]:
                n += 1
            data += bytes((n - 1,)) + b"".join(pixels[i:i + n])
            run = n
        i += run
    return header + bytes(data)


def make(out):
    os.makedirs(out, exist_ok=True)
    base = sample()
    alpha = sample_alpha()
    rgb = base.convert("RGB")
    pal = rgb.quantize(200)
    pal16 = rgb.quantize(16)
    grey = rgb.convert("L")
    bw = grey.point(lambda v: 255 if v > 100 else 0).convert("1", dither=Image.NONE)
    src_png = os.path.join(out, "_src.png")
    rgb.save(src_png)
    src_alpha = os.path.join(out, "_src_alpha.png")
    alpha.save(src_alpha)
    entries = []  # (file name, tolerance)
    refs = {}  # file name -> reference image when PIL's decoding is not the reference

    def handmade(name, data, source, tol=0):
        # Hand-made files are compared with the image they were made from.
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        refs[name] = source
        entries.append((name, tol))

    def pil(name, img, tol=0, **kw):
        img.save(os.path.join(out, name), **kw)
        entries.append((name, tol))

    def im(name, args, tol=0, prefix=""):
        magick(args + [prefix + os.path.join(out, name)])
        entries.append((name, tol))

    # BMP
    pil("pil_1.bmp", bw)
    pil("pil_8.bmp", pal)
    pil("pil_8grey.bmp", grey)
    pil("pil_24.bmp", rgb)
    im("im_4.bmp", [src_png, "-colors", "16", "-type", "palette"], prefix="BMP3:")
    im("im_rle8.bmp", [src_png, "-colors", "200", "-type", "palette", "-compress", "RLE"], prefix="BMP3:")
    im("im_v5_32.bmp", [src_alpha], prefix="BMP:")
    im("im_v5_24.bmp", [src_png, "-type", "truecolor"], prefix="BMP:")
    handmade("py_v4_32.bmp", bmp_v4_32(alpha), alpha)
    handmade("py_topdown_24.bmp", bmp_topdown_24(rgb), rgb)
    handmade("py_rle4.bmp", bmp_rle4(pal16), pal16)
    handmade("py_core_8.bmp", bmp_core_8(pal), pal)
    handmade("py_nopad_24.bmp", bmp_last_row_unpadded(rgb), rgb)
    im("im_24.dib", [src_png, "-type", "truecolor"], prefix="DIB:")
    im("im_8.dib", [src_png, "-colors", "200", "-type", "palette"], prefix="DIB:")
    im("im_565.bmp", [src_png, "-define", "bmp:subtype=RGB565"], tol=8, prefix="BMP:")
    im("im_555.bmp", [src_png, "-define", "bmp:subtype=RGB555"], tol=8, prefix="BMP:")
    # PCX
    pil("pil_1.pcx", bw)
    pil("pil_8.pcx", pal)
    pil("pil_8grey.pcx", grey)
    pil("pil_24.pcx", rgb)
    im("im_8.pcx", [src_png, "-colors", "16", "-type", "palette"])
    handmade("py_4plane.pcx", pcx_4plane(pal16), pal16)
    handmade("py_4bpp.pcx", pcx_4bpp_packed(pal16), pal16)
    handmade("py_4bpp_raw.pcx", pcx_4bpp_packed(pal16, rle=False), pal16)
    # TGA
    pil("pil_8grey.tga", grey)
    pil("pil_8pal.tga", pal)
    pil("pil_24.tga", rgb)
    pil("pil_32.tga", alpha)
    pil("pil_rle24.tga", rgb, compression="tga_rle")
    pil("pil_rle32.tga", alpha, compression="tga_rle")
    pil("pil_rle8grey.tga", grey, compression="tga_rle")
    pil("pil_rle8pal.tga", pal, compression="tga_rle")
    pil("pil_top24.tga", rgb, orientation=1)
    pil("pil_greyalpha.tga", alpha.convert("LA"))
    pil("pil_rle_greyalpha_top.tga", alpha.convert("LA"), compression="tga_rle", orientation=1)
    im("im_16.tga", [src_png, "-depth", "5", "-define", "tga:bits-per-pixel=16"], tol=8)
    im("im_rle24.tga", [src_png, "-compress", "RLE"])
    handmade("py_15_rtl.tga", tga_15_right_to_left(rgb), rgb, tol=8)
    handmade("py_rle16_top.tga", tga_rle16_top(rgb), rgb, tol=8)
    # PNG
    pil("pil_1.png", bw)
    pil("pil_8pal.png", pal)
    pil("pil_4pal.png", pal16, bits=4)
    pil("pil_grey.png", grey)
    pil("pil_rgb.png", rgb)
    pil("pil_rgba.png", alpha)
    pil("pil_greyalpha.png", alpha.convert("LA"))
    pal_t = pal.copy()
    pal_t.info["transparency"] = 3
    pil("pil_trns.png", pal_t, transparency=3)
    im("im_rgb16.png", [src_png, "-depth", "16"], tol=1, prefix="PNG48:")
    im("im_rgba16.png", [src_alpha, "-depth", "16"], tol=1, prefix="PNG64:")
    # JPEG (same decoder family: small tolerance for rounding differences)
    pil("pil_rgb.jpg", rgb, tol=3, quality=90)
    pil("pil_grey.jpg", grey, tol=3, quality=90)
    pil("pil_progressive.jpg", rgb, tol=3, quality=90, progressive=True)
    pil("pil_cmyk.jpg", rgb.convert("CMYK"), tol=4, quality=95)
    # TIFF
    pil("pil_raw.tif", rgb)
    pil("pil_lzw.tif", rgb, compression="tiff_lzw")
    pil("pil_deflate.tif", rgb, compression="tiff_adobe_deflate")
    pil("pil_packbits.tif", rgb, compression="packbits")
    pil("pil_rgba.tif", alpha, compression="tiff_lzw")
    pil("pil_grey.tif", grey)
    pil("pil_greyalpha.tif", alpha.convert("LA"))
    pil("pil_pal.tif", pal)
    pil("pil_g3.tif", bw, compression="group3")
    pil("pil_g4.tif", bw, compression="group4")
    pil("pil_jpeg.tif", rgb, compression="jpeg", tol=12)
    im("im_tiled.tif", [src_png, "-define", "tiff:tile-geometry=16x16", "-compress", "zip"])
    im("im_assoc.tif", [src_alpha, "-define", "tiff:alpha=associated"], tol=2)
    im("im_16bit.tif", [src_png, "-depth", "16"], tol=1)
    # Read sample by sample: exact colour under unassociated alpha in planar tiles, 16-bit
    # associated alpha, the orientation tag, 12-bit samples and 16-bit CMYK.
    for name, img, args, tol in (
            ("im_tiled_planar_alpha.tif", alpha,
             ["-define", "tiff:tile-geometry=16x16", "-interlace", "plane",
              "-define", "tiff:alpha=unassociated"], 0),
            ("im_assoc16.tif", alpha, ["-depth", "16", "-define", "tiff:alpha=associated"], 1),
            ("im_orient6.tif", rgb.transpose(Image.ROTATE_270), ["-orient", "RightTop"], 0),
            ("im_12bit.tif", rgb, ["-depth", "12"], 1),
            ("im_cmyk16.tif", rgb, ["-colorspace", "CMYK", "-depth", "16"], 1)):
        im(name, [src_alpha if img is alpha else src_png] + args, tol=tol)
        refs[name] = img
    # PSD composite
    im("im_rgb.psd", [src_png])
    im("im_grey.psd", [src_png, "-colorspace", "gray"])
    im("im_rgba.psd", [src_alpha])
    grey_alpha = alpha.convert("LA")
    handmade("py_greyalpha.psd", psd_raw(grey_alpha), grey_alpha)

    # Progressive JPEG with its last scan repeated: a few repeats decode, hundreds are refused.
    buf = io.BytesIO()
    rgb.save(buf, "JPEG", progressive=True, quality=90)
    data = buf.getvalue()
    last_scan = data[data.rfind(b"\xff\xda"):-2]
    for name, repeats in (("scans_10.jpg", 10), ("scans_600.jpg", 600)):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data[:-2] + last_scan * repeats + b"\xff\xd9")

    with open(os.path.join(out, "manifest.txt"), "w") as m:
        for name, tol in entries:
            ref = refs.get(name) or Image.open(os.path.join(out, name))
            write_ref(os.path.join(out, name + ".rgba"), ref)
            m.write(f"{name} {tol}\n")


def decode(path, out):
    write_ref(out, Image.open(path))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        decode(sys.argv[2], sys.argv[3])
