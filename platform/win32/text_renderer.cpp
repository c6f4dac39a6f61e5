#include "platform/win32/text_renderer.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win32/owned.h"
#include "platform/win32/utf.h"
#include "tray/names.h"

namespace lumivale::win32 {

namespace fs = std::filesystem;
namespace gp = Gdiplus;

namespace {

void start_gdiplus() {
    // Started once and kept for the life of the process.
    static const bool started = [] {
        // The token is not kept, since nothing here shuts GDI+ down. A failed start is remembered
        // too: each later call throws without trying again.
        ULONG_PTR token = 0;
        gp::GdiplusStartupInput input;
        return gp::GdiplusStartup(&token, &input, nullptr) == gp::Ok;
    }();
    if (!started) throw std::runtime_error("GDI+ did not start");
}

// A font ready to draw with, kept by the renderer and shared by the Font
// objects it hands out.
struct LoadedFont {
    // Members are destroyed last to first, so the font and the family go before the collection
    // their file was loaded into. Keep this order.
    std::unique_ptr<gp::PrivateFontCollection> collection;  // for a font loaded from a file
    std::unique_ptr<gp::FontFamily> family;
    Owned<owned::Gdiplus<gp::Font, soak::gdiplus_fonts>> font;
};

class GdiplusFont final : public Font {
public:
    explicit GdiplusFont(std::shared_ptr<const LoadedFont> loaded, bool hinted = false)
        : loaded(std::move(loaded)), hinted(hinted) {}
    std::shared_ptr<const LoadedFont> loaded;
    // Drawn with grid fitting at whole pixels, and measured from that drawing.
    bool hinted;
};

bool is_hinted(const Font& font) { return static_cast<const GdiplusFont&>(font).hinted; }

const LoadedFont& as_gdiplus(const Font& font) { return *static_cast<const GdiplusFont&>(font).loaded; }
const std::shared_ptr<const LoadedFont>& as_loaded(const Font& font) {
    return static_cast<const GdiplusFont&>(font).loaded;
}

std::wstring environment(const wchar_t* name) {
    // Without a buffer the call returns the size with the terminating null, and with one the
    // length without it: for a value of 4 characters n is 5 and got is 4. If the variable grew in
    // between, got is not below n and the result is empty.
    const DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(name, value.data(), n);
    value.resize(got < n ? got : 0);
    return value;
}

// The system's and the user's font folders.
std::vector<fs::path> font_folders() {
    std::vector<fs::path> folders;
    wchar_t windows[MAX_PATH];
    const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
    // A result of MAX_PATH or more means the buffer was too small and holds no path.
    if (n > 0 && n < MAX_PATH) folders.push_back(fs::path(windows) / L"Fonts");
    const std::wstring local = environment(L"LOCALAPPDATA");
    if (!local.empty()) folders.push_back(fs::path(local) / L"Microsoft" / L"Windows" / L"Fonts");
    return folders;
}

std::optional<fs::path> find_font_file(const std::wstring& name, const std::vector<fs::path>& folders) {
    // Only a bare file name is looked up, and only in the two font folders.
    if (name.find_first_of(L"\\/:") != std::wstring::npos) return std::nullopt;
    // The folders are tried in order, so the system's file wins over a user's file of the same
    // name. With the error code, a folder that cannot be read counts as not having the file
    // instead of throwing.
    for (const auto& folder : folders) {
        std::error_code ec;
        const fs::path candidate = folder / name;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

using FormatPtr = Owned<owned::Gdiplus<gp::StringFormat, soak::gdiplus_formats>>;

FormatPtr string_format() {
    // The generic format is one object shared by the whole process, so the flags are set on a
    // clone, which the caller owns.
    FormatPtr format(gp::StringFormat::GenericTypographic()->Clone());
    format->SetFormatFlags(gp::StringFormatFlagsNoWrap | gp::StringFormatFlagsNoClip |
                           gp::StringFormatFlagsMeasureTrailingSpaces);
    return format;
}

void prepare(gp::Graphics& g, bool hinted) {
    // Plain anti-aliasing without grid fitting keeps a half-pixel origin a
    // half-pixel shift; small pictures want the glyphs fitted to the grid.
    g.SetTextRenderingHint(hinted ? gp::TextRenderingHintAntiAliasGridFit : gp::TextRenderingHintAntiAlias);
    g.SetPageUnit(gp::UnitPixel);
}

// The ink of `text` drawn with grid fitting at the origin, in whole pixels:
// drawn into a scratch bitmap with room around it and read back.
InkBox hinted_ink(const gp::Font& font, const std::wstring& text) {
    const int em = std::max(1, static_cast<int>(std::ceil(font.GetSize())));
    const int pad = 2 * em;
    const int width = (static_cast<int>(text.size()) + 4) * em, height = 4 * em;
    gp::Bitmap scratch(width, height, PixelFormat32bppARGB);
    {
        gp::Graphics g(&scratch);
        g.Clear(gp::Color(0, 0, 0, 0));
        prepare(g, true);
        auto format = string_format();
        gp::SolidBrush brush(gp::Color(255, 255, 255, 255));
        g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font,
                     gp::PointF(static_cast<gp::REAL>(pad), static_cast<gp::REAL>(pad)), format.get(), &brush);
    }
    gp::Rect all(0, 0, width, height);
    gp::BitmapData data;
    if (scratch.LockBits(&all, gp::ImageLockModeRead, PixelFormat32bppARGB, &data) != gp::Ok) return {};
    int left = width, top = height, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
        const auto* line = static_cast<const std::uint8_t*>(data.Scan0) +
                           static_cast<std::ptrdiff_t>(y) * data.Stride;
        for (int x = 0; x < width; ++x)
            if (line[x * 4 + 3] != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    }
    scratch.UnlockBits(&data);
    if (right <= left) return {};
    return InkBox{left - pad, top - pad, right - pad, bottom - pad};
}

// Told by the system when anything changes in the font folders. A folder
// that does not exist yet is watched through its nearest parent, whole
// subtree, for when it comes.
class FolderWatch {
public:
    FolderWatch() = default;
    // A copy would close the same notification handles a second time.
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch() { close(); }

    void watch(const std::vector<fs::path>& folders) {
        close();
        folders_ = folders;
        // Cleared below when a folder gets no handle; changed() then answers true each time, so
        // fonts are looked up again rather than kept stale.
        complete_ = true;
        for (const fs::path& folder : folders) {
            fs::path at = folder;
            std::error_code ec;
            while (!fs::is_directory(at, ec) && at.has_relative_path()) at = at.parent_path();
            const bool itself = at == folder;
            // For the folder itself, changes to its files count. For a parent standing in for it,
            // only directory names count, but in the whole subtree, so a font folder created
            // several levels down is still reported.
            const HANDLE h = ::FindFirstChangeNotificationW(
                at.c_str(), itself ? FALSE : TRUE,
                itself ? FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE |
                             FILE_NOTIFY_CHANGE_ATTRIBUTES
                       : FILE_NOTIFY_CHANGE_DIR_NAME);
            if (h == INVALID_HANDLE_VALUE)
                complete_ = false;
            else
                handles_.push_back(h);
        }
    }
    // True when a folder changed since the last call, when the folders are
    // others than those watched, or when a folder could not be watched.
    bool changed(const std::vector<fs::path>& folders) {
        // Before the first watch() this or complete_, which starts false, makes the answer true.
        if (folders != folders_) return true;
        bool any = !complete_;
        // The zero timeout polls without waiting. The loop goes on after a hit, because each
        // signalled handle has to be armed again or it would report the same change at the next
        // call.
        for (HANDLE h : handles_)
            if (::WaitForSingleObject(h, 0) == WAIT_OBJECT_0) {
                any = true;
                ::FindNextChangeNotification(h);
            }
        return any;
    }

private:
    void close() {
        for (HANDLE h : handles_) ::FindCloseChangeNotification(h);
        handles_.clear();
    }
    std::vector<fs::path> folders_;
    std::vector<HANDLE> handles_;
    bool complete_ = false;
};

// What identifies a font file's content: its path, size and last write.
struct FileStamp {
    fs::path path;
    FILETIME written{};
    ULARGE_INTEGER size{};
    bool operator==(const FileStamp& o) const {
        return path == o.path && written.dwLowDateTime == o.written.dwLowDateTime &&
               written.dwHighDateTime == o.written.dwHighDateTime && size.QuadPart == o.size.QuadPart;
    }
};

// Empty when the attributes cannot be read, for example because the file has just been deleted.
std::optional<FileStamp> stamp_of(const fs::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    FileStamp stamp{path, data.ftLastWriteTime, {}};
    stamp.size.LowPart = data.nFileSizeLow;
    stamp.size.HighPart = data.nFileSizeHigh;
    return stamp;
}

std::shared_ptr<const LoadedFont> finish(std::unique_ptr<LoadedFont> out, int pixel_size, const std::string& name) {
    const INT style = out->family->IsStyleAvailable(gp::FontStyleRegular) ? gp::FontStyleRegular : gp::FontStyleBold;
    out->font.reset(new gp::Font(out->family.get(), static_cast<gp::REAL>(pixel_size), style, gp::UnitPixel));
    if (out->font->GetLastStatus() != gp::Ok) throw FontNotFound("font unusable: " + name);
    return out;
}

std::shared_ptr<const LoadedFont> load_file(const fs::path& path, int pixel_size, const std::string& name) {
    auto out = std::make_unique<LoadedFont>();
    out->collection = std::make_unique<gp::PrivateFontCollection>();
    if (out->collection->AddFontFile(path.c_str()) != gp::Ok || out->collection->GetFamilyCount() < 1)
        throw FontNotFound("font file unreadable: " + name);
    // Only the first family of the file is used, even if it holds several.
    out->family = std::make_unique<gp::FontFamily>();
    INT found = 0;
    out->collection->GetFamilies(1, out->family.get(), &found);
    if (found < 1) throw FontNotFound("font file without a family: " + name);
    return finish(std::move(out), pixel_size, name);
}

std::shared_ptr<const LoadedFont> load_family(const std::wstring& family, int pixel_size, const std::string& name) {
    auto out = std::make_unique<LoadedFont>();
    out->family = std::make_unique<gp::FontFamily>(family.c_str());
    if (out->family->GetLastStatus() != gp::Ok) throw FontNotFound("font family not installed: " + name);
    return finish(std::move(out), pixel_size, name);
}

// The face GDI really uses for the message font (its name may be an alias
// that GDI+ does not know), at the message font's pixel size.
std::shared_ptr<const LoadedFont> load_message_font(const LOGFONTW& message) {
    ScreenDc screen(::GetDC(nullptr));
    std::wstring face = message.lfFaceName;
    if (const OwnedFont gdi_font(::CreateFontIndirectW(&message)); gdi_font) {
        HGDIOBJ old = ::SelectObject(screen.get(), gdi_font.get());
        wchar_t real[LF_FACESIZE] = {};
        if (::GetTextFaceW(screen.get(), LF_FACESIZE, real) > 0) face = real;
        ::SelectObject(screen.get(), old);
    }
    int pixels = message.lfHeight < 0 ? -message.lfHeight : message.lfHeight;
    if (pixels == 0) pixels = ::MulDiv(9, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
    screen.reset();

    auto out = std::make_unique<LoadedFont>();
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
            if (installed.GetFamilies(1, first.get(), &found) == gp::Ok && found == 1)
                out->family = std::move(first);
        }
    }
    if (out->family)
        out->font.reset(
            new gp::Font(out->family.get(), static_cast<gp::REAL>(pixels), gp::FontStyleRegular, gp::UnitPixel));
    if (out->font && out->font->GetLastStatus() != gp::Ok) out->font.reset();
    return out;  // without a font, nothing is measured or drawn
}

}  // namespace

struct GdiplusTextRenderer::State {
    // A font asked for by name and size: loaded, or not found.
    struct Answer {
        std::shared_ptr<const LoadedFont> font;
        std::optional<FileStamp> stamp;  // of the file it came from
        bool recheck = false;            // the folders changed since
    };
    // Families come and go with the folders too; a file's font is kept
    // when the file found is still the same.
    void folders_changed() {
        for (auto it = answers.begin(); it != answers.end();)
            if (it->second.stamp) {
                it->second.recheck = true;
                ++it;
            } else {
                it = answers.erase(it);
            }
    }
    // The font `name` names (a file or a family) at `pixel_size`, as the
    // folders hold it now; `lookups` counts the looks into them.
    static Answer answer_for(const std::string& name, const std::wstring& wide, int pixel_size,
                             const std::vector<fs::path>& folders, long& lookups) {
        Answer answer;
        try {
            if (names_font_file(name)) {
                ++lookups;
                const auto path = find_font_file(wide, folders);
                if (!path) throw FontNotFound("font file not found: " + name);
                answer.stamp = stamp_of(*path);
                if (!answer.stamp) throw FontNotFound("font file not found: " + name);
                answer.font = load_file(*path, pixel_size, name);
            } else {
                answer.font = load_family(wide, pixel_size, name);
            }
        } catch (const FontNotFound&) {
            answer.font.reset();
        }
        return answer;
    }
    // Whether the file `answer` came from is still the one the folders give.
    static bool same_file(const Answer& answer, const std::wstring& wide, const std::vector<fs::path>& folders) {
        const auto path = find_font_file(wide, folders);
        const auto stamp = path ? stamp_of(*path) : std::nullopt;
        return stamp && answer.stamp && *stamp == *answer.stamp;
    }

    std::mutex lock;
    FolderWatch watch;
    std::map<std::pair<std::wstring, int>, Answer> answers;
    LOGFONTW message_face{};
    std::shared_ptr<const LoadedFont> message_font;
    // The message font's family at other sizes, for the message font they
    // were made from.
    std::map<int, std::shared_ptr<const LoadedFont>> sized_message_fonts;
    std::shared_ptr<const LoadedFont> sized_from;
};

GdiplusTextRenderer::GdiplusTextRenderer() : state_(std::make_unique<State>()) {}

GdiplusTextRenderer::~GdiplusTextRenderer() = default;

std::unique_ptr<Font> GdiplusTextRenderer::find_truetype(const std::string& name, int pixel_size) {
    start_gdiplus();
    State& st = *state_;
    const std::lock_guard hold(st.lock);
    const std::wstring wide = to_utf16(name);
    const std::vector<fs::path> folders = font_folders();
    if (st.watch.changed(folders)) {
        st.folders_changed();
        st.watch.watch(folders);
    }
    const auto key = std::make_pair(wide, pixel_size);
    auto at = st.answers.find(key);
    if (at != st.answers.end() && at->second.recheck) {
        ++lookups_;
        if (State::same_file(at->second, wide, folders))
            at->second.recheck = false;
        else
            at = (st.answers.erase(at), st.answers.end());
    }
    if (at == st.answers.end())
        at = st.answers.emplace(key, State::answer_for(name, wide, pixel_size, folders, lookups_)).first;
    if (!at->second.font) return nullptr;
    return std::make_unique<GdiplusFont>(at->second.font);
}

std::unique_ptr<Font> GdiplusTextRenderer::default_font() {
    start_gdiplus();
    State& st = *state_;
    const std::lock_guard hold(st.lock);
    // Zeroed, so if the query fails the height is 0 and load_message_font falls back to 9 points.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    // Made again only when the system's message font is another one.
    if (!st.message_font || std::memcmp(&metrics.lfMessageFont, &st.message_face, sizeof(LOGFONTW)) != 0) {
        // The description is stored after the load, so a load that throws is tried again at the
        // next call.
        st.message_font = load_message_font(metrics.lfMessageFont);
        st.message_face = metrics.lfMessageFont;
    }
    return std::make_unique<GdiplusFont>(st.message_font);
}

std::unique_ptr<Font> GdiplusTextRenderer::find_hinted(const std::string& name, int pixel_size) {
    std::unique_ptr<Font> found = find_truetype(name, pixel_size);
    if (!found) return nullptr;
    return std::make_unique<GdiplusFont>(static_cast<GdiplusFont&>(*found).loaded, true);
}

std::unique_ptr<Font> GdiplusTextRenderer::default_font_hinted(int pixel_size) {
    const std::unique_ptr<Font> message = default_font();
    const LoadedFont& face = as_gdiplus(*message);
    if (!face.family || pixel_size <= 0) return std::make_unique<GdiplusFont>(as_loaded(*message), true);
    State& st = *state_;
    const std::lock_guard hold(st.lock);
    // One a size, made again when the message font is another one.
    if (st.sized_from != as_loaded(*message)) {
        st.sized_message_fonts.clear();
        st.sized_from = as_loaded(*message);
    }
    if (!st.sized_message_fonts[pixel_size]) {
        auto out = std::make_unique<LoadedFont>();
        out->family.reset(face.family->Clone());
        if (out->family)
            out->font.reset(new gp::Font(out->family.get(), static_cast<gp::REAL>(pixel_size), gp::FontStyleRegular,
                                         gp::UnitPixel));
        if (out->font && out->font->GetLastStatus() != gp::Ok) out->font.reset();
        st.sized_message_fonts[pixel_size] = std::move(out);
    }
    return std::make_unique<GdiplusFont>(st.sized_message_fonts[pixel_size], true);
}

InkBox GdiplusTextRenderer::measure(const Font& font, const std::string& text) {
    start_gdiplus();
    const std::wstring wide = to_utf16(text);
    const LoadedFont& loaded = as_gdiplus(font);
    if (wide.empty() || !loaded.font) return {};
    if (is_hinted(font)) return hinted_ink(*loaded.font.get(), wide);
    const gp::Font& f = *loaded.font.get();
    gp::FontFamily family;
    if (f.GetFamily(&family) != gp::Ok) return {};
    auto format = string_format();

    // The outlines that drawing fills, laid out as drawing lays them out:
    // their bounds in whole pixels are the ink, with no picture drawn.
    gp::GraphicsPath path;
    if (path.AddString(wide.c_str(), static_cast<INT>(wide.size()), &family, f.GetStyle(), f.GetSize(),
                       gp::PointF(0, 0), format.get()) != gp::Ok)
        return {};
    gp::RectF bounds;
    if (path.GetBounds(&bounds) != gp::Ok || bounds.Width <= 0 || bounds.Height <= 0) return {};  // spaces only
    return InkBox{static_cast<int>(std::floor(bounds.X)), static_cast<int>(std::floor(bounds.Y)),
                  static_cast<int>(std::ceil(bounds.X + bounds.Width)),
                  static_cast<int>(std::ceil(bounds.Y + bounds.Height))};
}

void GdiplusTextRenderer::draw(Picture& picture, const Font& font, const std::string& text, double x, double y,
                               Rgba colour) {
    start_gdiplus();
    if (picture.width <= 0 || picture.height <= 0 || !as_gdiplus(font).font) return;
    const std::wstring wide = to_utf16(text);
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
        const bool hinted = is_hinted(font);
        prepare(g, hinted);
        auto format = string_format();
        gp::SolidBrush brush(gp::Color(colour.a, colour.r, colour.g, colour.b));
        // Grid-fitted glyphs at whole pixels, where hinted_ink measured them.
        const gp::PointF at =
            hinted ? gp::PointF(static_cast<gp::REAL>(std::floor(x)), static_cast<gp::REAL>(std::floor(y)))
                   : gp::PointF(static_cast<gp::REAL>(x), static_cast<gp::REAL>(y));
        g.DrawString(wide.c_str(), static_cast<INT>(wide.size()), as_gdiplus(font).font.get(), at, format.get(),
                     &brush);
    }
    if (canvas.LockBits(&all, gp::ImageLockModeRead, PixelFormat32bppARGB, &data) != gp::Ok) return;
    copy(false);
    canvas.UnlockBits(&data);
}

}  // namespace lumivale::win32
