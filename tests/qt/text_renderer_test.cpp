// The Qt text renderer behind the tray picture: where "msjh.ttc" is looked
// for, which font is drawn with, and that the drawn ink sits where it was
// measured. Runs on Qt's offscreen platform; no display needed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "platform/picture.h"
#include "platform/qt/text_renderer.h"
#include "platform/text_renderer.h"
#include "tests/qt/test_access.h"
#include "tests/support/picture_checks.h"
#include "tray/icon.h"

using namespace lumivale;
using lumivale::posix::FontFileIndex;
using lumivale::qt::QtTextRenderer;
using IndexAccess = lumivale::posix::TestAccess;
using RendererAccess = lumivale::qt::TestAccess;
namespace fs = std::filesystem;

namespace {

const fs::path GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const fs::path P_GOTHIC = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr Rgba BACKGROUND{32, 32, 36, 255};

struct InkExtent {
    int left = 64, top = 64, right = 0, bottom = 0;  // right and bottom exclusive
    bool any() const { return right > left; }
};

InkExtent ink_of(const Picture& p, Rgba background) {
    InkExtent e;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (!(p.at(x, y) == background)) {
                e.left = std::min(e.left, x);
                e.top = std::min(e.top, y);
                e.right = std::max(e.right, x + 1);
                e.bottom = std::max(e.bottom, y + 1);
            }
    return e;
}

// Font folders of a scratch home; the environment points only at them.
class FontFolders : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root = fs::temp_directory_path() / ("lumivale-fonts-" + std::to_string(rd()) + std::to_string(rd()));
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            if (const char* old = std::getenv(v)) saved[v] = old;
        fs::create_directories(root / "home");
        fs::create_directories(root / "sys1");
        fs::create_directories(root / "sys2");
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        ::setenv("XDG_DATA_DIRS", ((root / "sys1").string() + ":" + (root / "sys2").string()).c_str(), 1);
    }
    void TearDown() override {
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            if (saved.count(v))
                ::setenv(v, saved[v].c_str(), 1);
            else
                ::unsetenv(v);
        }
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path place(const fs::path& relative, const fs::path& font_file) {
        const fs::path target = root / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(font_file, target, fs::copy_options::overwrite_existing);
        return target;
    }
    fs::path root;
    std::map<std::string, std::string> saved;
    QtTextRenderer renderer;
};

struct FolderCase {
    const char* name;
    const char* data_home;  // below root; nullptr leaves XDG_DATA_HOME unset
    const char* file;       // below root
};

class FontFolderSearch : public FontFolders, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FontFolderSearch, FindsTheFileByExactName) {
    if (GetParam().data_home) ::setenv("XDG_DATA_HOME", (root / GetParam().data_home).c_str(), 1);
    const fs::path placed = place(GetParam().file, GOTHIC);
    EXPECT_EQ(FontFileIndex().find("msjh.ttc"), placed);
    EXPECT_NO_THROW(renderer.load_truetype("msjh.ttc", 28));
}

INSTANTIATE_TEST_SUITE_P(
    Tray, FontFolderSearch,
    ::testing::Values(FolderCase{"DataHome", "data", "data/fonts/a/b/msjh.ttc"},
                      FolderCase{"LocalShare", nullptr, "home/.local/share/fonts/msjh.ttc"},
                      FolderCase{"DotFonts", "data", "home/.fonts/cjk/msjh.ttc"},
                      FolderCase{"SecondDataDir", nullptr, "sys2/fonts/truetype/msft/msjh.ttc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontFolders, OnlyThatExactNameCounts) {
    place("home/.fonts/MSJH.TTC", GOTHIC);
    place("home/.fonts/msjh.ttc.bak", GOTHIC);
    place("home/.fonts/xmsjh.ttc", GOTHIC);
    fs::create_directories(root / "sys1/fonts/msjh.ttc");  // a folder, not a file
    EXPECT_EQ(FontFileIndex().find("msjh.ttc"), std::nullopt);
    EXPECT_THROW(renderer.load_truetype("msjh.ttc", 28), FontNotFound);
}

// The folders are walked once; a file added or removed anywhere below them,
// or in a font folder that did not exist yet, is seen at the next lookup,
// and a lookup with nothing changed walks nothing.
TEST_F(FontFolders, LookupFollowsChangesAndWalksOnlyAfterOne) {
    FontFileIndex index;
    const fs::path system = place("sys2/fonts/truetype/msjh.ttc", GOTHIC);
    EXPECT_EQ(index.find("msjh.ttc"), system);
    EXPECT_EQ(index.find("msjh.ttc"), system);
    EXPECT_EQ(index.find("other.ttf"), std::nullopt);
    EXPECT_EQ(IndexAccess::walks(index), 1);

    // ~/.fonts did not exist: its parent tells when it comes.
    const fs::path user = place("home/.fonts/cjk/msjh.ttc", GOTHIC);
    EXPECT_EQ(index.find("msjh.ttc"), user);
    EXPECT_EQ(IndexAccess::walks(index), 2);
    EXPECT_EQ(index.find("msjh.ttc"), user);
    EXPECT_EQ(IndexAccess::walks(index), 2);

    // Unrelated files beside the font folders change nothing.
    std::ofstream(root / "home/notes.txt") << "x";
    EXPECT_EQ(index.find("msjh.ttc"), user);
    EXPECT_EQ(IndexAccess::walks(index), 2);

    fs::remove(user);
    EXPECT_EQ(index.find("msjh.ttc"), system);
    fs::create_directories(root / "sys2/fonts/truetype/new/deeper");
    const fs::path deeper = place("sys2/fonts/truetype/new/deeper/late.otf", GOTHIC);
    EXPECT_EQ(index.find("late.otf"), deeper);
    fs::remove_all(root / "sys2/fonts");
    EXPECT_EQ(index.find("msjh.ttc"), std::nullopt);
    EXPECT_EQ(index.find("late.otf"), std::nullopt);
    const long walks = IndexAccess::walks(index);
    EXPECT_EQ(index.find("msjh.ttc"), std::nullopt);
    EXPECT_EQ(IndexAccess::walks(index), walks);
}

TEST_F(FontFolders, RefreshesWithNothingChangedWalkNoFolder) {
    place("home/.fonts/msjh.ttc", GOTHIC);
    const Picture first = make_icon(renderer, "語彙");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(make_icon(renderer, "語彙"), first);
    EXPECT_EQ(IndexAccess::walks(RendererAccess::font_index(renderer)), 1);
}

TEST_F(FontFolders, UnreadableFileIsNotFound) {
    fs::create_directories(root / "home/.fonts");
    std::ofstream(root / "home/.fonts/msjh.ttc") << "not a font";
    EXPECT_THROW(renderer.load_truetype("msjh.ttc", 28), FontNotFound);
}

TEST_F(FontFolders, TheFilePlacedIsTheOneDrawn) {
    place("home/.fonts/msjh.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    const Picture other = make_icon(renderer, "Ab");
    place("home/.fonts/msjh.ttc", GOTHIC);
    const Picture gothic = make_icon(renderer, "Ab");
    place("home/.fonts/msjh.ttc", P_GOTHIC);  // same family of glyphs, other widths
    const Picture p_gothic = make_icon(renderer, "Ab");
    EXPECT_NE(gothic, p_gothic);
    EXPECT_NE(gothic, other);
    place("home/.fonts/msjh.ttc", GOTHIC);
    EXPECT_EQ(make_icon(renderer, "Ab"), gothic);
}

TEST_F(FontFolders, FamilyMustMatchExactly) {
    ASSERT_TRUE(QFontDatabase::families().contains("IPAGothic"));
    EXPECT_NO_THROW(renderer.load_truetype("IPAGothic", 28));
    EXPECT_THROW(renderer.load_truetype("ipagothic", 28), FontNotFound);
    EXPECT_THROW(renderer.load_truetype("IPAGothic Nonexistent", 28), FontNotFound);
}

// Today's picture where no font of the chain is found: the toolkit's font at
// its own size, centred.
Picture default_font_icon(QtTextRenderer& renderer, const std::string& label) {
    const auto font = renderer.default_font();
    const InkBox box = renderer.measure(*font, label);
    Picture p(64, 64, BACKGROUND);
    renderer.draw(p, *font, label, (64.0 - (box.right - box.left)) / 2.0 - box.left,
                  (64.0 - (box.bottom - box.top)) / 2.0 - box.top, Rgba{245, 230, 200, 255});
    return p;
}

// The Windows family is missing here. With a Japanese face installed the
// label is drawn in it at 28 px; without one (the run with a font
// configuration that holds none) the picture is today's.
TEST_F(FontFolders, WindowsFamilyGetsTheJapaneseFaceWhereOneExists) {
    ASSERT_FALSE(QFontDatabase::families().contains("Yu Gothic UI"));
    const Picture icon = make_icon(renderer, "語彙");
    const InkExtent e = ink_of(icon, BACKGROUND);
    ASSERT_TRUE(e.any());
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        EXPECT_THROW(renderer.load_truetype("Yu Gothic UI", 28), FontNotFound);
        EXPECT_EQ(icon, default_font_icon(renderer, "語彙"));
        return;
    }
    EXPECT_NO_THROW(renderer.load_truetype("Yu Gothic UI", 28));
    EXPECT_GE(e.bottom - e.top, 20);
    EXPECT_GE(e.right - e.left, 40);
    EXPECT_NE(icon, default_font_icon(renderer, "語彙"));
    // Only that family is substituted; others must match exactly.
    EXPECT_THROW(renderer.load_truetype("Yu Gothic", 28), FontNotFound);
}

// The ink of every label is centred on the canvas, in each font of the chain
// that this machine can offer.
class InkCentred : public FontFolders, public ::testing::WithParamInterface<bool> {};

TEST_P(InkCentred, WithinOnePixel) {
    if (GetParam()) place("home/.fonts/msjh.ttc", GOTHIC);
    for (const std::string label : {"語彙", "—", "", "Ab", "g", "ア"}) {
        SCOPED_TRACE(label);
        const Picture p = make_icon(renderer, label);
        ASSERT_EQ(p.width, 64);
        ASSERT_EQ(p.height, 64);
        bool opaque = true, full_ink = false;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                opaque = opaque && p.at(x, y).a == 255;
                full_ink = full_ink || p.at(x, y) == Rgba{245, 230, 200, 255};
            }
        EXPECT_TRUE(opaque);
        const InkExtent e = ink_of(p, BACKGROUND);
        ASSERT_TRUE(e.any());
        EXPECT_NEAR((e.left + e.right) / 2.0, 32.0, 1.0);
        EXPECT_NEAR((e.top + e.bottom) / 2.0, 32.0, 1.0);
        if (GetParam()) {
            EXPECT_TRUE(full_ink);  // 28 px strokes cover whole pixels
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tray, InkCentred, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Msjh" : "NoFontFile"; });

TEST_F(FontFolders, DrawnWhereMeasured) {
    place("home/.fonts/msjh.ttc", GOTHIC);
    for (bool file_font : {true, false}) {
        SCOPED_TRACE(file_font);
        const auto font = file_font ? renderer.load_truetype("msjh.ttc", 28) : renderer.default_font();
        const InkBox box = renderer.measure(*font, "語g");
        ASSERT_GT(box.right, box.left);
        ASSERT_LT(box.top, 0);  // the baseline is at the origin: ink rises above it
        Picture p(64, 64, BACKGROUND);
        renderer.draw(p, *font, "語g", 10.0, 40.0, Rgba{255, 255, 255, 255});
        const InkExtent e = ink_of(p, BACKGROUND);
        EXPECT_NEAR(e.left, box.left + 10, 1);
        EXPECT_NEAR(e.right, box.right + 10, 1);
        EXPECT_NEAR(e.top, box.top + 40, 1);
        EXPECT_NEAR(e.bottom, box.bottom + 40, 1);
    }
}

TEST_F(FontFolders, HalfPixelOriginIsKept) {
    const auto font = renderer.default_font();
    Picture whole(64, 64, BACKGROUND), half(64, 64, BACKGROUND);
    renderer.draw(whole, *font, "語", 10.0, 40.0, Rgba{245, 230, 200, 255});
    renderer.draw(half, *font, "語", 10.5, 40.0, Rgba{245, 230, 200, 255});
    EXPECT_NE(whole, half);
}

// The threads of Qt's thread pools (named so by Qt). Only those: the
// process has others that libraries start when they like.
int pooled_threads() {
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name == "Thread (pooled)";
    }
    return n;
}

// Qt straight onto the picture's bytes: what draw() must give, byte for byte.
Picture reference_fill(const Picture& start, const QPainterPath& outline, double x, double y, Rgba ink) {
    Picture out = start;
    QImage image(out.rgba.data(), out.width, out.height, out.width * 4, QImage::Format_RGBA8888);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(x, y);
    painter.fillPath(outline, QColor(ink.r, ink.g, ink.b, ink.a));
    return out;
}

TEST(TrayDraw, OpaquePictureIsDrawnOnThisThreadWithTheSameBytes) {
    QtTextRenderer renderer;
    const auto font = renderer.default_font();
    QPainterPath outline;
    outline.addText(0, 0, QGuiApplication::font(), QString::fromUtf8("語彙"));
    // Every draw before the first straight-alpha fill of the references,
    // which starts the pool's threads.
    const Picture start(64, 64, BACKGROUND);
    const std::vector<Rgba> inks{Rgba{245, 230, 200, 255}, Rgba{245, 230, 200, 128}};
    std::vector<Picture> drawn;
    // The icon's ink is opaque: its fill stays on this thread. (A translucent
    // one on the premultiplied copy goes to the pool; no caller draws so.)
    for (const Rgba ink : inks) {
        SCOPED_TRACE(int{ink.a});
        Picture p = start;
        const int before = pooled_threads();
        renderer.draw(p, *font, "語彙", 4.0, 40.0, ink);
        if (ink.a == 255) {
            EXPECT_EQ(pooled_threads(), before) << "a fill went to Qt's thread pool";
        }
        drawn.push_back(p);
    }
    for (std::size_t i = 0; i < inks.size(); ++i)
        EXPECT_EQ(drawn[i], reference_fill(start, outline, 4.0, 40.0, inks[i])) << int{inks[i].a};
    // Translucent pixels keep Qt's straight-alpha fill.
    const Picture translucent(64, 64, Rgba{32, 32, 36, 100});
    Picture p = translucent;
    renderer.draw(p, *font, "語彙", 4.0, 40.0, Rgba{245, 230, 200, 255});
    EXPECT_EQ(p, reference_fill(translucent, outline, 4.0, 40.0, Rgba{245, 230, 200, 255}));
}

TEST_F(FontFolders, DefaultFontDrawsJapaneseNotBoxes) {
    // Missing glyphs all draw the same box; real kanji and kana differ.
    const Picture a = make_icon(renderer, "語");
    const Picture b = make_icon(renderer, "彙");
    const Picture c = make_icon(renderer, "ア");
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
}

// ---- the picture at the sides trays show it

// How crisp a picture's ink is: full edges (0.8 of the contrast), or
// strong ones (0.5).
double crisp_share(const Picture& p, double edge_share = 0.8) {
    return lumivale::testing::crisp_share(p, BACKGROUND, ICON_INK, edge_share);
}

struct SideFontCase {
    const char* name;
    bool font_file;  // "msjh.ttc" placed (IPA Gothic); else the Windows family's Japanese face
    // By name: gtest would otherwise print the raw bytes, padding included.
    friend void PrintTo(const SideFontCase& c, std::ostream* os) { *os << c.name; }
};

class PictureAtSide : public FontFolders, public ::testing::WithParamInterface<SideFontCase> {};

TEST_P(PictureAtSide, DrawnThereLargeCentredAndCrisp) {
    if (GetParam().font_file)
        place("home/.fonts/msjh.ttc", GOTHIC);
    else if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
        GTEST_SKIP() << "no Japanese face installed";
    for (const std::string word : {"語彙力", "推敲", "籟錦"}) {
        const IconPictures set = make_icon_pictures(renderer, word);
        ASSERT_EQ(*set.for_side(64), make_icon(renderer, word));
        for (int side : {16, 22, 24}) {
            SCOPED_TRACE(word + " at " + std::to_string(side));
            const Picture* p = set.for_side(side);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(p->width, side);
            ASSERT_EQ(p->height, side);
            EXPECT_EQ(*p, make_icon(renderer, word, side));
            bool opaque = true;
            for (std::size_t i = 3; i < p->rgba.size(); i += 4) opaque = opaque && p->rgba[i] == 255;
            EXPECT_TRUE(opaque);
            const Picture small = lumivale::testing::shrunk(*set.for_side(64), side);
            EXPECT_NE(*p, small);
            // Both characters as large as the side allows, centred.
            const InkExtent e = ink_of(*p, BACKGROUND);
            ASSERT_TRUE(e.any());
            EXPECT_GE(e.right - e.left, 0.8 * side);
            EXPECT_GE(e.bottom - e.top, 0.35 * side);
            EXPECT_NEAR((e.left + e.right) / 2.0, side / 2.0, 1.0);
            EXPECT_NEAR((e.top + e.bottom) / 2.0, side / 2.0, 1.0);
            const InkExtent s = ink_of(small, BACKGROUND);
            EXPECT_GT(e.right - e.left, s.right - s.left);
            // Hinted for the side: most lines of ink have a strong edge, and
            // many a full one, which a shrunk picture, or outlines drawn at
            // that size unhinted, hardly ever have.
            std::printf(
                "%s %s at %d: ink %d of %d px wide (shrunk %d); full edges in %.2f of the lines "
                "(shrunk %.2f), strong in %.2f (%.2f)\n",
                GetParam().name, word.c_str(), side, e.right - e.left, side, s.right - s.left, crisp_share(*p),
                crisp_share(small), crisp_share(*p, 0.5), crisp_share(small, 0.5));
            EXPECT_GE(crisp_share(*p, 0.5), 0.75);
            EXPECT_GE(crisp_share(*p), 0.4);
            EXPECT_GT(crisp_share(*p), crisp_share(small) + 0.3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tray, PictureAtSide,
                         ::testing::Values(SideFontCase{"FontFile", true}, SideFontCase{"WindowsFamily", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontFolders, HintedFontDrawnWhereMeasured) {
    place("home/.fonts/msjh.ttc", GOTHIC);
    for (bool file_font : {true, false}) {
        SCOPED_TRACE(file_font);
        const auto font = file_font ? renderer.find_hinted("msjh.ttc", 11) : renderer.default_font_hinted(11);
        ASSERT_TRUE(font);
        const InkBox box = renderer.measure(*font, "語g");
        ASSERT_GT(box.right, box.left);
        ASSERT_LT(box.top, 0);
        Picture p(32, 32, BACKGROUND);
        renderer.draw(p, *font, "語g", 5.0, 20.0, Rgba{255, 255, 255, 255});
        const InkExtent e = ink_of(p, BACKGROUND);
        EXPECT_EQ(e.left, box.left + 5);
        EXPECT_EQ(e.right, box.right + 5);
        EXPECT_EQ(e.top, box.top + 20);
        EXPECT_EQ(e.bottom, box.bottom + 20);
    }
    EXPECT_EQ(renderer.find_hinted("nothing.ttf", 11), nullptr);
    EXPECT_EQ(renderer.find_hinted("No Such Family", 11), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // List the installed fonts now, from the real home. Listed later, under
    // a fixture's scratch home, its fonts would enter the font database for
    // the whole run and stay there after the fixture deletes them: a family
    // could then resolve to a file that is gone, and the test draw in a
    // fallback face, depending on the scratch folder's random name.
    QFontDatabase::families();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
