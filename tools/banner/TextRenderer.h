// Sets a line of text into a coverage map with FreeType, in a face found through fontconfig.
#pragma once

#include <string>
#include <vector>

namespace assets {

// How much of each pixel the ink covers, 0..255, rows from the top.
struct Coverage {
    int width;
    int height;
    std::vector<int> alpha;
    Coverage(int w, int h) : width(w), height(h), alpha(static_cast<std::size_t>(w) * h, 0) {}
    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return alpha[static_cast<std::size_t>(y) * width + x];
    }
};

class TextRenderer {
  public:
    // pattern is a fontconfig name such as "serif:bold"; throws when no face can be opened.
    explicit TextRenderer(const std::string& pattern);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    std::string fontFile() const { return file_; }

    // The advance width of the UTF-8 text at the pixel size, kerning included.
    int measure(const std::string& text, int pixelSize);
    // Draws the text with its baseline at y and its pen starting at x.
    void draw(Coverage& into, const std::string& text, int pixelSize, int x, int baseline);

  private:
    struct Impl;
    Impl* impl_;
    std::string file_;
};

} // namespace assets
