// The boxes of a HEIF file: read as far as a file of one coded picture (or a grid of one
// tile) needs, written for a picture, a grid of tiles, an alpha grid, transformations and
// an EXIF block. Every box is written in its simplest version, data in one 'mdat'.
#include "tests/support/HeifWriter.h"

#include <cstring>
#include <map>

namespace testsupport {

namespace {

// Takes coded pictures out of a HEIF file and builds new HEIF files around them. Reading goes from
// bytes to Span ranges (Children, Find); Parse then gathers a File of items, property boxes and
// references, and Picture turns one item into a CodedPicture. Writing runs the other way:
// WriteHeif lists its items with their properties, shares equal property boxes, then works out
// sizes so that the item offsets point into the mdat. The two halves meet in CodedPicture, which
// carries whole property boxes without the size, so the writer can copy them unchanged and add its
// own ispe.
std::uint32_t Be(const std::string& s, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<std::uint8_t>(s.at(at + i));
    return v;
}

// Big-endian, as Be reads it. Higher bytes that do not fit are dropped, so Put(0x1FF, 1) gives FF.
std::string Put(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

// The size counts its own 4 bytes and the type's 4, so an empty body gives 8. The type must be
// four characters long, as nothing pads it.
std::string Box(const char* type, const std::string& body) { return Put(static_cast<std::uint32_t>(8 + body.size()), 4) + type + body; }
std::string FullBox(const char* type, int version, std::uint32_t flags, const std::string& body) {
    return Box(type, Put(static_cast<std::uint32_t>(version), 1) + Put(flags, 3) + body);
}

// The boxes in [begin, end) of s: type and the range of their contents.
struct Span {
    std::string type;
    // Positions in the whole string, not in the parent box; begin is past the 8-byte header, so
    // the box itself starts at begin - 8.
    std::size_t begin = 0, end = 0;
};
// Steps from box to box by their sizes and stops at the first that does not fit, keeping those
// before it. A size under 8 ends the walk too: that covers the special sizes 0 (to the end) and 1
// (a 64-bit size follows), and a 0 would otherwise keep the loop in place.
std::vector<Span> Children(const std::string& s, std::size_t begin, std::size_t end) {
    std::vector<Span> out;
    while (begin + 8 <= end) {
        std::size_t size = Be(s, begin, 4);
        if (size < 8 || begin + size > end) break;
        out.push_back({s.substr(begin + 4, 4), begin + 8, begin + size});
        begin += size;
    }
    return out;
}
// The first match, as a pointer into spans: the vector has to outlive it, so Parse keeps its lists
// in locals.
const Span* Find(const std::vector<Span>& spans, const char* type) {
    for (const Span& s : spans)
        if (s.type == type) return &s;
    return nullptr;
}

struct Item {
    std::string type;
    std::string data;
    std::vector<int> properties;  // indices into ipco, from 1
};

struct File {
    std::map<std::uint32_t, Item> items;
    std::vector<std::string> properties;  // whole boxes
    // By reference type: the item a reference comes from, then the items it points to. Several
    // items can have references of one type, hence a multimap.
    std::multimap<std::string, std::pair<std::uint32_t, std::vector<std::uint32_t>>> refs;
    std::uint32_t primary = 0;
};

// False when a box it cannot do without is missing. Be throws std::out_of_range past the end of s,
// so a file cut short can end in an exception instead of false.
bool Parse(const std::string& s, File& f) {
    const auto top = Children(s, 0, s.size());
    const Span* meta = Find(top, "meta");
    if (!meta) return false;
    // meta starts with 4 bytes of version and flags; its child boxes come after them.
    const auto boxes = Children(s, meta->begin + 4, meta->end);
    const Span* pitm = Find(boxes, "pitm");
    const Span* iinf = Find(boxes, "iinf");
    const Span* iloc = Find(boxes, "iloc");
    const Span* iprp = Find(boxes, "iprp");
    const Span* idat = Find(boxes, "idat");
    if (!pitm || !iinf || !iloc || !iprp) return false;
    f.primary = Be(s, pitm->begin + 4, s[pitm->begin] == 0 ? 2 : 4);

    const int iinfVersion = static_cast<std::uint8_t>(s[iinf->begin]);
    // The entry count (2 bytes in version 0, 4 later) is skipped, since Children finds the entries
    // by their own sizes.
    for (const Span& infe : Children(s, iinf->begin + 4 + (iinfVersion == 0 ? 2 : 4), iinf->end)) {
        const int v = static_cast<std::uint8_t>(s[infe.begin]);
        // Entries before version 2 have no four-character item type.
        if (v < 2) continue;
        const int idBytes = v == 2 ? 2 : 4;
        const std::uint32_t id = Be(s, infe.begin + 4, idBytes);
        // The 2 bytes between the id and the type are the protection index.
        f.items[id].type = s.substr(infe.begin + 4 + idBytes + 2, 4);
    }

    // iloc: sizes of offsets, lengths and base offsets, then items and their extents.
    const int ilocVersion = static_cast<std::uint8_t>(s[iloc->begin]);
    std::size_t at = iloc->begin + 4;
    // Two sizes share a byte: 0x44 means 4-byte offsets and 4-byte lengths. The index size exists
    // from version 1 on.
    const int offsetSize = static_cast<std::uint8_t>(s[at]) >> 4, lengthSize = s[at] & 15;
    const int baseSize = static_cast<std::uint8_t>(s[at + 1]) >> 4, indexSize = ilocVersion >= 1 ? s[at + 1] & 15 : 0;
    at += 2;
    const int countBytes = ilocVersion < 2 ? 2 : 4;
    const std::uint32_t count = Be(s, at, countBytes);
    at += countBytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t id = Be(s, at, countBytes);
        at += countBytes;
        int method = 0;
        if (ilocVersion >= 1) {
            method = Be(s, at, 2) & 15;
            at += 2;
        }
        at += 2;  // data reference index
        // A size of 0 means that the field is absent, and its value then counts as 0.
        const std::uint32_t base = baseSize ? Be(s, at, baseSize) : 0;
        at += baseSize;
        const std::uint32_t extents = Be(s, at, 2);
        at += 2;
        std::string data;
        for (std::uint32_t e = 0; e < extents; ++e) {
            at += indexSize;
            const std::uint32_t offset = offsetSize ? Be(s, at, offsetSize) : 0;
            at += offsetSize;
            const std::uint32_t length = lengthSize ? Be(s, at, lengthSize) : 0;
            at += lengthSize;
            // Method 1 counts from the contents of idat, the others are taken as positions in the
            // file: base 100 and offset 20 give byte 120 of one or the other. An item's extents
            // are joined in their order.
            const std::size_t from = method == 1 && idat ? idat->begin + base + offset : base + offset;
            data += s.substr(from, length);
        }
        f.items[id].data = data;
    }

    const auto prp = Children(s, iprp->begin, iprp->end);
    const Span* ipco = Find(prp, "ipco");
    const Span* ipma = Find(prp, "ipma");
    if (!ipco || !ipma) return false;
    // Each box is kept with its 8-byte header, so that it can be written out again as it is.
    // Property number n of ipma is properties[n - 1].
    for (const Span& p : Children(s, ipco->begin, ipco->end)) f.properties.push_back(s.substr(p.begin - 8, p.end - p.begin + 8));
    const int ipmaVersion = static_cast<std::uint8_t>(s[ipma->begin]);
    // The lowest flag bit chooses 2-byte associations (15 bits of index) over 1-byte ones (7
    // bits).
    const bool wide = s[ipma->begin + 3] & 1;
    at = ipma->begin + 4;
    const std::uint32_t entries = Be(s, at, 4);
    at += 4;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const int idBytes = ipmaVersion < 1 ? 2 : 4;
        const std::uint32_t id = Be(s, at, idBytes);
        at += idBytes;
        const int n = static_cast<std::uint8_t>(s[at++]);
        for (int k = 0; k < n; ++k) {
            const std::uint32_t v = Be(s, at, wide ? 2 : 1);
            at += wide ? 2 : 1;
            // The top bit marks a property as essential and is masked off: 0x83 is property 3.
            f.items[id].properties.push_back(static_cast<int>(v & (wide ? 0x7FFF : 0x7F)));
        }
    }

    if (const Span* iref = Find(boxes, "iref")) {
        const int idBytes = s[iref->begin] == 0 ? 2 : 4;
        for (const Span& r : Children(s, iref->begin + 4, iref->end)) {
            std::size_t p = r.begin;
            const std::uint32_t from = Be(s, p, idBytes);
            p += idBytes;
            const std::uint32_t n = Be(s, p, 2);
            p += 2;
            std::vector<std::uint32_t> to;
            for (std::uint32_t k = 0; k < n; ++k, p += idBytes) to.push_back(Be(s, p, idBytes));
            f.refs.insert({r.type, {from, to}});
        }
    }
    return true;
}

// A coded item as a picture: its properties but its size, which ispe gives.
bool Picture(const File& f, std::uint32_t id, CodedPicture& out) {
    const auto it = f.items.find(id);
    if (it == f.items.end()) return false;
    const Item& item = it->second;
    // The result has the tile's size, not the grid's. A grid of several tiles is refused, as there
    // is no single coded picture to give.
    if (item.type == "grid") {
        // One tile, as heif-enc writes a picture of an odd size: the tile, cropped later.
        for (const auto& r : f.refs)
            if (r.first == "dimg" && r.second.first == id && r.second.second.size() == 1)
                return Picture(f, r.second.second[0], out);
        return false;
    }
    out = CodedPicture{};
    out.type = item.type;
    out.data = item.data;
    for (int index : item.properties) {
        // Index 0 stands for no property; one past the end of ipco is passed over as well.
        if (index < 1 || index > static_cast<int>(f.properties.size())) continue;
        const std::string& p = f.properties[static_cast<std::size_t>(index - 1)];
        const std::string type = p.substr(4, 4);
        if (type == "ispe") {
            // p is a whole box: 8 bytes of header and 4 of version and flags come before the width
            // at 12 and the height at 16.
            out.width = static_cast<int>(Be(p, 12, 4));
            out.height = static_cast<int>(Be(p, 16, 4));
        } else if (type != "auxC" && type != "irot" && type != "imir" && type != "clap") {
            // auxC and the transformations are left out because WriteHeif adds its own; the rest,
            // such as hvcC or colr, passes through whole.
            out.properties.push_back(p);
        }
    }
    // Without an ispe the size stays 0 x 0 and the item is refused.
    return out.width > 0 && out.height > 0;
}

}  // namespace

// On false, alpha keeps what it held, while picture may already have been overwritten.
bool ReadCodedPicture(const std::string& file, CodedPicture& picture, std::optional<CodedPicture>& alpha) {
    File f;
    if (!Parse(file, f) || !Picture(f, f.primary, picture)) return false;
    alpha.reset();
    for (const auto& r : f.refs) {
        // An auxl reference runs from the auxiliary picture to the one it belongs to, so the alpha
        // is the reference's source and the primary its first target.
        if (r.first != "auxl" || r.second.second.empty() || r.second.second[0] != f.primary) continue;
        CodedPicture a;
        if (Picture(f, r.second.first, a)) alpha = a;
    }
    return true;
}

// Needs at least one tile and columns of 1 or more, and for a grid a number of tiles that fills
// whole rows. Ids are handed out from 1 as entries are added; entries and refs are complete before
// the boxes that describe them are built.
std::string WriteHeif(const HeifPicture& p) {
    // Items: 1 the primary (the picture, or the grid), then its tiles, the alpha grid and its
    // tiles, the EXIF block.
    struct Entry {
        std::uint32_t id;
        std::string type;
        std::string data;
        std::vector<std::string> properties;
        // Sets the hidden flag in infe: the item serves another one and is not to be shown by
        // itself.
        bool hidden;
    };
    std::vector<Entry> entries;
    const bool grid = p.gridWidth > 0;
    std::string refs;
    auto ispe = [](int w, int h) { return FullBox("ispe", 0, 0, Put(static_cast<std::uint32_t>(w), 4) + Put(static_cast<std::uint32_t>(h), 4)); };
    auto coded = [&](std::uint32_t id, const CodedPicture& c, bool hidden) {
        Entry e{id, c.type, c.data, c.properties, hidden};
        e.properties.push_back(ispe(c.width, c.height));
        return e;
    };
    // Version 0 and flags 0 (a 16-bit picture size), then rows and columns less one, then the
    // size. Six tiles in 3 columns start with the bytes 0, 0, 1, 2.
    auto gridData = [&](int columns, int rows) {
        return Put(0, 1) + Put(0, 1) + Put(static_cast<std::uint32_t>(rows - 1), 1) +
               Put(static_cast<std::uint32_t>(columns - 1), 1) + Put(static_cast<std::uint32_t>(p.gridWidth), 2) +
               Put(static_cast<std::uint32_t>(p.gridHeight), 2);
    };
    auto reference = [](const char* type, std::uint32_t from, const std::vector<std::uint32_t>& to) {
        std::string body = Put(from, 2) + Put(static_cast<std::uint32_t>(to.size()), 2);
        for (std::uint32_t t : to) body += Put(t, 2);
        return Box(type, body);
    };
    const int rows = static_cast<int>(p.tiles.size()) / p.columns;
    std::uint32_t next = 1;
    const std::uint32_t primary = next++;
    std::vector<std::string> transformations;
    for (const Transformation& t : p.transformations) {
        // The masks keep the value in its field: five quarter turns are written as one. The order
        // of the list matters, as readers apply these properties in the order an item has them.
        if (t.kind == Transformation::Rotate) transformations.push_back(Box("irot", Put(static_cast<std::uint32_t>(t.value & 3), 1)));
        if (t.kind == Transformation::Mirror) transformations.push_back(Box("imir", Put(static_cast<std::uint32_t>(t.value & 1), 1)));
        if (t.kind == Transformation::Crop) {
            // Width, height and the centre's offset from the picture's centre, as fractions,
            // for the primary's own size (a crop after a quarter turn is not written here).
            const int pw = grid ? p.gridWidth : p.tiles[0].width, ph = grid ? p.gridHeight : p.tiles[0].height;
            // Twice the distance between the centres, over 2 below, so that half pixels stay
            // exact. Keeping 50 columns from column 10 of a picture 100 wide gives 20 + 50 - 100 =
            // -30, so -30/2: the centre moves 15 to the left.
            const int hoff = 2 * t.left + t.width - pw, voff = 2 * t.top + t.height - ph;
            auto frac = [](int n, int d) { return Put(static_cast<std::uint32_t>(n), 4) + Put(static_cast<std::uint32_t>(d), 4); };
            transformations.push_back(Box("clap", frac(t.width, 1) + frac(t.height, 1) + frac(hoff, 2) + frac(voff, 2)));
        }
    }
    auto alphaAux = [&] {
        const std::string urn = p.brand == "avif" ? "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha" : "urn:mpeg:hevc:2015:auxid:1";
        return FullBox("auxC", 0, 0, urn + std::string(1, '\0'));
    };
    // The alpha as one coded picture of the primary's size.
    auto singleAlpha = [&](const CodedPicture& c) {
        Entry a = coded(next++, c, true);
        a.properties.push_back(alphaAux());
        // The alpha gets the same transformations as the primary, so that the two still match once
        // both are turned or cropped.
        for (const std::string& t : transformations) a.properties.push_back(t);
        refs += reference("auxl", a.id, {primary});
        entries.push_back(a);
    };
    if (grid) {
        Entry g{primary, "grid", gridData(p.columns, rows), {ispe(p.gridWidth, p.gridHeight)}, false};
        // The tiles' colour description on the grid too, for readers that take it there.
        for (const std::string& prop : p.tiles[0].properties)
            if (prop.substr(4, 4) == "colr" || prop.substr(4, 4) == "pixi") g.properties.push_back(prop);
        for (const std::string& t : transformations) g.properties.push_back(t);
        entries.push_back(g);
        std::vector<std::uint32_t> tileIds;
        for (const CodedPicture& tile : p.tiles) {
            tileIds.push_back(next);
            entries.push_back(coded(next++, tile, true));
        }
        refs += reference("dimg", primary, tileIds);
        // One alpha picture for several tiles covers the whole grid. With a single tile, one alpha
        // picture becomes a grid of its own in the branch below.
        if (p.alphaTiles.size() == 1 && p.tiles.size() > 1) {
            singleAlpha(p.alphaTiles[0]);
        } else if (!p.alphaTiles.empty()) {
            const std::uint32_t alphaGrid = next++;
            // Takes the colour grid's columns and rows, so alphaTiles must hold as many pictures
            // as tiles.
            Entry a{alphaGrid, "grid", gridData(p.columns, rows), {ispe(p.gridWidth, p.gridHeight), alphaAux()}, true};
            for (const std::string& t : transformations) a.properties.push_back(t);
            entries.push_back(a);
            std::vector<std::uint32_t> alphaIds;
            for (const CodedPicture& tile : p.alphaTiles) {
                alphaIds.push_back(next);
                entries.push_back(coded(next++, tile, true));
            }
            refs += reference("dimg", alphaGrid, alphaIds);
            refs += reference("auxl", alphaGrid, {primary});
        }
    } else {
        Entry e = coded(primary, p.tiles[0], false);
        for (const std::string& t : transformations) e.properties.push_back(t);
        entries.push_back(e);
        if (!p.alphaTiles.empty()) {
            singleAlpha(p.alphaTiles[0]);
        }
    }
    if (!p.exif.empty()) {
        const std::uint32_t id = next++;
        // The four zero bytes are the distance to the TIFF header, which follows at once. With no
        // properties, this item gets no entry in ipma.
        entries.push_back({id, "Exif", Put(0, 4) + p.exif, {}, false});
        refs += reference("cdsc", id, {primary});
    }

    // Properties, each box once, and which items have them.
    std::vector<std::string> properties;
    std::string ipma;
    for (const Entry& e : entries) {
        std::vector<int> indices;
        for (const std::string& prop : e.properties) {
            // Boxes are compared byte by byte, so tiles with the same hvcC share one index.
            std::size_t i = 0;
            while (i < properties.size() && properties[i] != prop) ++i;
            if (i == properties.size()) properties.push_back(prop);
            indices.push_back(static_cast<int>(i + 1));
        }
        if (indices.empty()) continue;
        ipma += Put(e.id, 2) + Put(static_cast<std::uint32_t>(indices.size()), 1);
        for (int i : indices) {
            const std::string type = properties[static_cast<std::size_t>(i - 1)].substr(4, 4);
            const bool essential = type == "hvcC" || type == "av1C" || type == "irot" || type == "imir" || type == "clap";
            // One byte for each association: property 3, when essential, is 0x83. Seven bits are
            // left for the index, so no more than 127 different boxes fit.
            ipma += Put(static_cast<std::uint32_t>(i) | (essential ? 0x80u : 0u), 1);
        }
    }
    std::string ipco;
    for (const std::string& prop : properties) ipco += prop;
    int associated = 0;
    // This count must match the entries written to ipma above, which are those with properties.
    for (const Entry& e : entries) associated += e.properties.empty() ? 0 : 1;
    const std::string iprp = Box("iprp", Box("ipco", ipco) + FullBox("ipma", 0, 0, Put(static_cast<std::uint32_t>(associated), 4) + ipma));

    std::string iinf = Put(static_cast<std::uint32_t>(entries.size()), 2);
    // Each infe has the id, a protection index of 0, the type and an empty name.
    for (const Entry& e : entries)
        iinf += FullBox("infe", 2, e.hidden ? 1 : 0, Put(e.id, 2) + Put(0, 2) + e.type + std::string(1, '\0'));

    const std::string ftyp = Box("ftyp", p.brand + Put(0, 4) + "mif1" + p.brand + (p.brand == "avif" ? "miaf" : ""));
    const std::string hdlr = FullBox("hdlr", 0, 0, Put(0, 4) + "pict" + std::string(12, '\0') + std::string(1, '\0'));
    const std::string pitm = FullBox("pitm", 0, 0, Put(primary, 2));
    // iloc version 0: 4-byte offsets and lengths, one extent an item, in the mdat after meta.
    const std::size_t ilocSize = 8 + 4 + 2 + 2 + entries.size() * (2 + 2 + 2 + 4 + 4);
    const std::string rest = pitm + FullBox("iinf", 0, 0, iinf) + iprp + (refs.empty() ? "" : FullBox("iref", 0, 0, refs));
    // The offsets in iloc depend on the length of meta, which contains iloc, so its size is
    // computed before it is written: 16 bytes and 14 for each item, 58 for three. A change to the
    // fields written below has to be made in ilocSize too, or the offsets miss their data.
    const std::size_t metaSize = 12 + hdlr.size() + ilocSize + rest.size();
    std::size_t offset = ftyp.size() + metaSize + 8;
    // 0x44: offsets and lengths of 4 bytes; the next byte says there are no base offsets.
    std::string iloc = Put(0x44, 1) + Put(0, 1) + Put(static_cast<std::uint32_t>(entries.size()), 2);
    std::string mdat;
    for (const Entry& e : entries) {
        iloc += Put(e.id, 2) + Put(0, 2) + Put(1, 2) + Put(static_cast<std::uint32_t>(offset), 4) +
                Put(static_cast<std::uint32_t>(e.data.size()), 4);
        // The offset and mdat grow together, in the order of entries, which keeps each offset on
        // its own item's data.
        offset += e.data.size();
        mdat += e.data;
    }
    const std::string meta = FullBox("meta", 0, 0, hdlr + FullBox("iloc", 0, 0, iloc) + rest);
    return ftyp + meta + Box("mdat", mdat);
}

// The pieces with zero bytes are given their lengths, because a plain literal would end at the
// first zero. The block has 8 + 2 + 12 + 4 = 26 bytes.
std::string ExifWithOrientation(int orientation) {
    // "II", 42, the directory at 8: one entry (tag 0x0112, SHORT, one value), no next.
    std::string t = std::string("II") + '\x2A' + '\0' + '\x08' + std::string(3, '\0');
    t += std::string("\x01\x00", 2) + std::string("\x12\x01\x03\x00\x01\x00\x00\x00", 8) +
         static_cast<char>(orientation) + std::string(3, '\0') + std::string(4, '\0');
    return t;
}

}  // namespace testsupport
