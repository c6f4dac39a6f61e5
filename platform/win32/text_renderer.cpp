#include "platform/win32/text_renderer.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cwctype>
#include <filesystem>

#include "platform/win32/utf.h"
#include "platform/win32/soak_counts.h"

namespace lumivale::win32 {

namespace fs = std::filesystem;
namespace gp = Gdiplus;

namespace {

void start_gdiplus() {
    // Started once and kept for the life of the process.
    static const bool started = [] {
        ULONG_PTR token = 0;
        gp::GdiplusStartupInput input;
        return gp::GdiplusStartup(&token, &input, nullptr) == gp::Ok;
    }();
    if (!started) throw std::runtime_error("GDI+ did not start");
}

class GdiplusFont final : public Font {
public:
#ifdef LUMIVALE_SOAK_COUNTS
    GdiplusFont() { ++soak::live[soak::gdiplus_fonts]; }
    ~GdiplusFont() override { --soak::live[soak::gdiplus_fonts]; }
#endif
    std::unique_ptr<gp::PrivateFontCollection> collection;  // for a font loaded from a file
    std::unique_ptr<gp::FontFamily> family;
    std::unique_ptr<gp::Font> font;
};

const GdiplusFont& as_gdiplus(const Font& font) { return static_cast<const GdiplusFont&>(font); }

std::wstring environment(const wchar_t* name) {
    const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(name, value.data(), n);
    value.resize(got < n ? got : 0);
    return value;
}

bool is_font_file_name(const std::wstring& name) {
    const fs::path ext = fs::path(name).extension();
    std::wstring e = ext.wstring();
    std::transform(e.begin(), e.end(), e.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return e == L".ttf" || e == L".ttc" || e == L".otf";
}

std::optional<fs::path> find_font_file(const std::wstring& name) {
    // Only a bare file name is looked up, and only in the two font folders.
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return std::nullopt;
    std::vector<fs::path> folders;
    wchar_t windows[MAX_PATH];
    const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    if (n > 0 && n < MAX_PATH) folders.push_back(fs::path(windows) / L"Fonts");
    const std::wstring local = environment(L"LOCALAPPDATA");
    if (!local.empty()) folders.push_back(fs::path(local) / L"Microsoft" / L"Windows" / L"Fonts");
    for (const auto& folder : folders) {
        std::error_code ec;
        const fs::path candidate = folder / name;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

// Frees a cloned format (counted in the soak build).
struct FormatFree {
    void operator()(gp::StringFormat* format) const {
#ifdef LUMIVALE_SOAK_COUNTS
        --soak::live[soak::gdiplus_formats];
#endif
        delete format;
    }
};
using FormatPtr = std::unique_ptr<gp::StringFormat, FormatFree>;

FormatPtr string_format() {
    FormatPtr format(LUMIVALE_MADE(gdiplus_formats, gp::StringFormat::GenericTypographic()->Clone()));
    format->SetFormatFlags(gp::StringFormatFlagsNoWrap | gp::StringFormatFlagsNoClip |
                           gp::StringFormatFlagsMeasureTrailingSpaces);
    return format;
}

void prepare(gp::Graphics& g) {
    // Plain anti-aliasing without grid fitting keeps a half-pixel origin a
    // half-pixel shift.
    g.SetTextRenderingHint(gp::TextRenderingHintAntiAlias);
    g.SetPageUnit(gp::UnitPixel);
}

}  // namespace

GdiplusTextRenderer::GdiplusTextRenderer() = default;

std::unique_ptr<Font> GdiplusTextRenderer::load_truetype(const std::string& name, int pixel_size) {
    start_gdiplus();
    const std::wstring wide = widen(name);
    auto out = std::make_unique<GdiplusFont>();
    if (is_font_file_name(wide)) {
        const auto path = find_font_file(wide);
        if (!path) throw FontNotFound("font file not found: " + name);
        out->collection = std::make_unique<gp::PrivateFontCollection>();
        if (out->collection->AddFontFile(path->c_str()) != gp::Ok || out->collection->GetFamilyCount() < 1)
            throw FontNotFound("font file unreadable: " + name);
        out->family = std::make_unique<gp::FontFamily>();
        INT found = 0;
        out->collection->GetFamilies(1, out->family.get(), &found);
        if (found < 1) throw FontNotFound("font file without a family: " + name);
    } else {
        out->family = std::make_unique<gp::FontFamily>(wide.c_str());
        if (out->family->GetLastStatus() != gp::Ok) throw FontNotFound("font family not installed: " + name);
    }
    const INT style = out->family->IsStyleAvailable(gp::FontStyleRegular) ? gp::FontStyleRegular
                                                                           : gp::FontStyleBold;
    out->font = std::make_unique<gp::Font>(out->family.get(), static_cast<gp::REAL>(pixel_size), style,
                                           gp::UnitPixel);
    if (out->font->GetLastStatus() != gp::Ok) throw FontNotFound("font unusable: " + name);
    return out;
}

std::unique_ptr<Font> GdiplusTextRenderer::default_font() {
    start_gdiplus();
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    const LOGFONTW& message = metrics.lfMessageFont;
    HDC screen = LUMIVALE_MADE(dcs, ::GetDC(nullptr));
    // The face GDI really uses for the message font (its name may be an alias
    // that GDI+ does not know), at the message font's pixel size.
    std::wstring face = message.lfFaceName;
    if (HFONT gdi_font = LUMIVALE_MADE(fonts, ::CreateFontIndirectW(&message))) {
        HGDIOBJ old = ::SelectObject(screen, gdi_font);
        wchar_t real[LF_FACESIZE] = {};
        if (::GetTextFaceW(screen, LF_FACESIZE, real) > 0) face = real;
        ::SelectObject(screen, old);
        LUMIVALE_FREED(fonts, ::DeleteObject(gdi_font));
    }
    int pixels = message.lfHeight < 0 ? -message.lfHeight : message.lfHeight;
    if (pixels == 0) pixels = ::MulDiv(9, ::GetDeviceCaps(screen, LOGPIXELSY), 72);
    LUMIVALE_FREED(dcs, ::ReleaseDC(nullptr, screen));

    auto out = std::make_unique<GdiplusFont>();
    out->family = std::make_unique<gp::FontFamily>(face.c_str());
    if (out->family->GetLastStatus() != gp::Ok) {
        out->family.reset();
        if (const gp::FontFamily* generic = gp::FontFamily::GenericSansSerif();
            generic && generic->GetLastStatus() == gp::Ok)
            out->family.reset(generic->Clone());
    }
    if (!out->family) {
        // Any installed family rather than none.
        gp::InstalledFontCollection installed;
        if (installed.GetFamilyCount() > 0) {
            auto first = std::make_unique<gp::FontFamily>();
            INT found = 0;
            if (installed.GetFamilies(1, first.get(), &found) == gp::Ok && found == 1) out->family = std::move(first);
        }
    }
    if (out->family)
        out->font = std::make_unique<gp::Font>(out->family.get(), static_cast<gp::REAL>(pixels), gp::FontStyleRegular,
                                               gp::UnitPixel);
    if (out->font && out->font->GetLastStatus() != gp::Ok) out->font.reset();
    return out;  // without a font, nothing is measured or drawn
}

InkBox GdiplusTextRenderer::measure(const Font& font, const std::string& text) {
    start_gdiplus();
    const std::wstring wide = widen(text);
    if (wide.empty() || !as_gdiplus(font).font) return {};
    const gp::Font& f = *as_gdiplus(font).font;
    auto format = string_format();

    // Draw white on black with room all round, then find the ink.
    gp::RectF layout;
    {
        gp::Bitmap probe(1, 1, PixelFormat32bppARGB);
        gp::Graphics g(&probe);
        prepare(g);
        g.MeasureString(wide.c_str(), static_cast<INT>(wide.size()), &f, gp::PointF(0, 0), format.get(), &layout);
    }
    const int margin = static_cast<int>(f.GetSize() * 2.0f) + 8;
    const int width = static_cast<int>(layout.Width) + 2 * margin;
    const int height = static_cast<int>(layout.Height) + 2 * margin;
    gp::Bitmap canvas(width, height, PixelFormat32bppARGB);
    {
        gp::Graphics g(&canvas);
        prepare(g);
        g.Clear(gp::Color(255, 0, 0, 0));
        gp::SolidBrush white(gp::Color(255, 255, 255, 255));
        g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), &f,
                     gp::PointF(static_cast<gp::REAL>(margin), static_cast<gp::REAL>(margin)), format.get(), &white);
    }
    gp::Rect all(0, 0, width, height);
    gp::BitmapData data;
    if (canvas.LockBits(&all, gp::ImageLockModeRead, PixelFormat32bppARGB, &data) != gp::Ok) return {};
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* px = row + x * 4;
            if (px[0] | px[1] | px[2]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    canvas.UnlockBits(&data);
    if (right < 0) return {};  // no ink: spaces only
    return InkBox{left - margin, top - margin, right + 1 - margin, bottom + 1 - margin};
}

void GdiplusTextRenderer::draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
                               Rgba colour) {
    start_gdiplus();
    if (picture.width <= 0 || picture.height <= 0 || !as_gdiplus(font).font) return;
    const std::wstring wide = widen(text);
    gp::Bitmap canvas(picture.width, picture.height, PixelFormat32bppARGB);
    gp::Rect all(0, 0, picture.width, picture.height);
    gp::BitmapData data;
    auto copy = [&](bool into_canvas) {
        for (int row = 0; row < picture.height; ++row) {
            auto* line = static_cast<std::uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(row) * data.Stride;
            for (int col = 0; col < picture.width; ++col) {
                std::uint8_t* px = line + col * 4;  // B, G, R, A
                std::uint8_t* rgba = picture.rgba.data() + (static_cast<std::size_t>(row) * picture.width + col) * 4;
                if (into_canvas) {
                    px[0] = rgba[2], px[1] = rgba[1], px[2] = rgba[0], px[3] = rgba[3];
                } else {
                    rgba[0] = px[2], rgba[1] = px[1], rgba[2] = px[0], rgba[3] = px[3];
                }
            }
        }
    };
    if (canvas.LockBits(&all, gp::ImageLockModeWrite, PixelFormat32bppARGB, &data) != gp::Ok) return;
    copy(true);
    canvas.UnlockBits(&data);
    {
        gp::Graphics g(&canvas);
        prepare(g);
        auto format = string_format();
        gp::SolidBrush brush(gp::Color(colour.a, colour.r, colour.g, colour.b));
        g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), as_gdiplus(font).font.get(),
                     gp::PointF(static_cast<gp::REAL>(x), static_cast<gp::REAL>(y)), format.get(), &brush);
    }
    if (canvas.LockBits(&all, gp::ImageLockModeRead, PixelFormat32bppARGB, &data) != gp::Ok) return;
    copy(false);
    canvas.UnlockBits(&data);
}

}  // namespace lumivale::win32
