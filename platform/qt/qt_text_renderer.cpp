#include "platform/qt/qt_text_renderer.h"

namespace lumivale {

// Placeholder until the text renderer is built.
std::unique_ptr<Font> QtTextRenderer::load_truetype(const std::string& name, int) { throw FontNotFound(name); }
std::unique_ptr<Font> QtTextRenderer::default_font() { return std::make_unique<Font>(); }
InkBox QtTextRenderer::measure(const Font&, const std::string&) { return {}; }
void QtTextRenderer::draw(Picture&, const Font&, const std::string&, double, double, Rgba) {}

}  // namespace lumivale
