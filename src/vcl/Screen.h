// The screen of the program's one window: which forms stand on it (the main form,
// then open boxes above it), what needs repainting, and where input goes.
//
// Mouse routing, written once here:
//   move     -> the control that holds the capture, in its coordinates; else the
//               deepest windowed control under the pointer, or instead its visible,
//               enabled picture or label under the pointer (the last created first),
//               in that child's coordinates
//   left down-> the control found so holds the capture until the left button is up
//   other    -> right and middle buttons capture nothing
//   box open -> all mouse input and keys go to the topmost box, and the pointer shows
// The pointer takes the shape of the windowed control under it; a picture or label
// with the default shape shows its parent's.
#pragma once

#include "backend/Backend.h"
#include "vcl/Controls.h"

#include <vector>

class TForm;

namespace vcl {

class Screen {
public:
    explicit Screen(backend::Backend& backend) : backend_(backend) {}

    void AddForm(TForm* form);
    void RemoveForm(TForm* form);
    TForm* TopBox() const;

    void Invalidate(const TRect& rect);
    void InvalidateAll();
    bool HasDirty() const { return !dirty_.empty(); }
    // Repaints the dirty region once, every form over it bottom to top, and presents
    // just those rectangles.
    void Paint();
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Resized();

    void Dispatch(const backend::Event& event);
    void UpdatePointer();
    void ControlDestroyed(TControl* control);

private:
    void mouse(const backend::Event& event);
    void key(const backend::Event& event);
    TCursor cursorAt(int x, int y) const;

    backend::Backend& backend_;
    std::vector<TForm*> forms_;
    std::vector<TRect> dirty_;
    int width_ = 0;
    int height_ = 0;
    TControl* capture_ = nullptr;
    unsigned buttons_ = 0;
    int pointerX_ = -1, pointerY_ = -1;
    int pointerShown_ = -1; // unknown at first
};

} // namespace vcl
