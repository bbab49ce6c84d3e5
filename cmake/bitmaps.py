"""Drawing helpers of the programs' bitmap scripts (update/res, wallpaper/res): shapes painted
in layers with smoothed edges, written as 24-bit Windows bitmaps."""
import struct

BACK = (192, 192, 192)


def shape_image(size, layers, samples=4):
    """Each layer: (colour, inside(x, y) for x, y in 0..1). Later layers paint over earlier ones."""
    img = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) / size
                    y = (py + (sy + 0.5) / samples) / size
                    colour = BACK
                    for c, inside in layers:
                        if inside(x, y):
                            colour = c
                    for i in range(3):
                        acc[i] += colour[i]
            n = samples * samples
            row.append(tuple(round(a / n) for a in acc))
        img.append(row)
    return img


def write_bmp(path, img):
    h = len(img)
    w = len(img[0])
    stride = (w * 3 + 3) & ~3
    pixels = b""
    for row in reversed(img):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        pixels += line + b"\0" * (stride - len(line))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(header) + len(pixels), 0, 0, 14 + len(header)))
        f.write(header + pixels)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1
