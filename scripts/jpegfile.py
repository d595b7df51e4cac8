"""A minimal baseline JPEG writer (standard library only) for the asset scripts:
YCbCr with 2x2 chroma subsampling, the usual quantisation and Huffman tables,
float arithmetic only in Python's doubles, so the same pixels always give the
same bytes on every machine. Painted pictures with noise and gradients are
several times smaller than as PNG, and the game decodes both."""
import struct

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7, 14,
          21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60,
          61, 54, 47, 55, 62, 63]

LUMA_Q = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29,
          51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121,
          120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
CHROMA_Q = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99,
            99, 99, 99, 99, 99] + [99] * 32

# The standard tables: code counts per length 1..16, then the symbols.
DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_LUMA = ([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D], bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738"
    "393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a92939495969798999aa2a3a4a5"
    "a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7f8f9fa"))
AC_CHROMA = ([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77], bytes.fromhex(
    "000102031104052131061241510761711322328108144291a1b1c109233352f0156272d10a162434e125f11718191a262728292a3536"
    "3738393a434445464748494a535455565758595a636465666768696a737475767778797a82838485868788898a92939495969798999aa2"
    "a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9fa"))

AAN = [1.0, 1.387039845, 1.306562965, 1.175875602, 1.0, 0.785694958, 0.541196100, 0.275899379]


def _codes(table):
    counts, symbols = table
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(counts[length - 1]):
            codes[symbols[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


def _scaled(base, quality):
    scale = 5000 // quality if quality < 50 else 200 - 2 * quality
    return [min(255, max(1, (q * scale + 50) // 100)) for q in base]


def _divisors(q):
    # q is in natural order here; the AAN transform leaves each output scaled.
    return [1.0 / (q[i] * AAN[i // 8] * AAN[i % 8] * 8.0) for i in range(64)]


def _fdct1(d0, d1, d2, d3, d4, d5, d6, d7):
    t0, t7, t1, t6 = d0 + d7, d0 - d7, d1 + d6, d1 - d6
    t2, t5, t3, t4 = d2 + d5, d2 - d5, d3 + d4, d3 - d4
    t10, t13, t11, t12 = t0 + t3, t0 - t3, t1 + t2, t1 - t2
    z1 = (t12 + t13) * 0.707106781
    t10b, t11b, t12b = t4 + t5, t5 + t6, t6 + t7
    z5 = (t10b - t12b) * 0.382683433
    z2 = 0.541196100 * t10b + z5
    z4 = 1.306562965 * t12b + z5
    z3 = t11b * 0.707106781
    z11, z13 = t7 + z3, t7 - z3
    return (t10 + t11, z11 + z4, t13 + z1, z13 - z2, t10 - t11, z13 + z2, t13 - z1, z11 - z4)


class _Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, code, length):
        self.acc = (self.acc << length) | code
        self.n += length
        while self.n >= 8:
            self.n -= 8
            b = (self.acc >> self.n) & 0xFF
            self.out.append(b)
            if b == 0xFF:
                self.out.append(0)
        self.acc &= (1 << self.n) - 1

    def flush(self):
        if self.n:
            self.put((1 << (8 - self.n)) - 1, 8 - self.n)


def _magnitude(v):
    a = -v if v < 0 else v
    size = a.bit_length()
    return size, (v if v >= 0 else v + (1 << size) - 1)


def _block(bits, samples, div, dc_prev, dc_codes, ac_codes):
    rows = [_fdct1(*samples[r * 8:r * 8 + 8]) for r in range(8)]
    coeff = [0.0] * 64
    for c in range(8):
        col = _fdct1(rows[0][c], rows[1][c], rows[2][c], rows[3][c], rows[4][c], rows[5][c], rows[6][c], rows[7][c])
        for r in range(8):
            coeff[r * 8 + c] = col[r]
    q = [int(round(coeff[z] * div[z])) for z in ZIGZAG]
    diff = q[0] - dc_prev
    size, value = _magnitude(diff)
    bits.put(*dc_codes[size])
    if size:
        bits.put(value, size)
    run = 0
    for k in range(1, 64):
        v = q[k]
        if v == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*ac_codes[0xF0])
            run -= 16
        size, value = _magnitude(v)
        bits.put(*ac_codes[(run << 4) | size])
        bits.put(value, size)
        run = 0
    if run:
        bits.put(*ac_codes[0x00])
    return q[0]


def encode_jpeg(w, h, rgb, quality=85):
    """rgb: w * h * 3 bytes, top row first. Returns the file's bytes."""
    pw, ph = (w + 15) // 16 * 16, (h + 15) // 16 * 16
    ys, cbs, crs = [], [], []
    for y in range(ph):
        row = rgb[min(y, h - 1) * w * 3:(min(y, h - 1) + 1) * w * 3]
        yr, cbr, crr = [], [], []
        for x in range(pw):
            i = min(x, w - 1) * 3
            r, g, b = row[i], row[i + 1], row[i + 2]
            yr.append(0.299 * r + 0.587 * g + 0.114 * b - 128.0)
            cbr.append(-0.168736 * r - 0.331264 * g + 0.5 * b)
            crr.append(0.5 * r - 0.418688 * g - 0.081312 * b)
        ys.append(yr)
        cbs.append(cbr)
        crs.append(crr)

    def half(plane):
        return [[(plane[2 * y][2 * x] + plane[2 * y][2 * x + 1] + plane[2 * y + 1][2 * x] + plane[2 * y + 1][2 * x + 1])
                 * 0.25 for x in range(pw // 2)] for y in range(ph // 2)]

    cb, cr = half(cbs), half(crs)
    ql, qc = _scaled(LUMA_Q, quality), _scaled(CHROMA_Q, quality)
    dl, dc = _divisors(ql), _divisors(qc)
    dcl, dcc, acl, acc = _codes(DC_LUMA), _codes(DC_CHROMA), _codes(AC_LUMA), _codes(AC_CHROMA)
    bits = _Bits()
    prev = [0, 0, 0]

    def samples(plane, x0, y0):
        return [v for r in range(8) for v in plane[y0 + r][x0:x0 + 8]]

    for my in range(0, ph, 16):
        for mx in range(0, pw, 16):
            for by, bx in ((0, 0), (0, 8), (8, 0), (8, 8)):
                prev[0] = _block(bits, samples(ys, mx + bx, my + by), dl, prev[0], dcl, acl)
            prev[1] = _block(bits, samples(cb, mx // 2, my // 2), dc, prev[1], dcc, acc)
            prev[2] = _block(bits, samples(cr, mx // 2, my // 2), dc, prev[2], dcc, acc)
    bits.flush()

    def seg(marker, body):
        return struct.pack(">HH", marker, len(body) + 2) + body

    def dht(cls_id, table):
        counts, symbols = table
        return bytes([cls_id]) + bytes(counts) + bytes(symbols)

    out = bytearray(b"\xff\xd8")
    out += seg(0xFFE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += seg(0xFFDB, b"\x00" + bytes(ql[z] for z in ZIGZAG) + b"\x01" + bytes(qc[z] for z in ZIGZAG))
    out += seg(0xFFC0, struct.pack(">BHHB", 8, h, w, 3) + b"\x01\x22\x00\x02\x11\x01\x03\x11\x01")
    out += seg(0xFFC4, dht(0x00, DC_LUMA) + dht(0x10, AC_LUMA) + dht(0x01, DC_CHROMA) + dht(0x11, AC_CHROMA))
    out += seg(0xFFDA, b"\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00")
    out += bits.out
    out += b"\xff\xd9"
    return bytes(out)


def write_jpeg(path, w, h, rgb, quality=85):
    with open(path, "wb") as f:
        f.write(encode_jpeg(w, h, rgb, quality))
