// The screen of the program's one window: which forms stand on it (the main form,
// then open boxes above it), what needs repainting, and where input goes.
//
// Mouse routing, written once here:
//   move       -> the control that holds the capture, in its coordinates (which may be
//                 negative or past its size); else the deepest windowed control under
//                 the pointer, or instead its visible, enabled picture or label under
//                 the pointer (the last created first, transparent pixels included),
//                 in that child's coordinates
//   left down  -> the control found that way holds the capture
//   left up    -> the capture ends
//   right, middle down or up -> nothing is captured or released
//   box open   -> all mouse input goes to the topmost box; any capture ends
// The pointer takes the shape of the control under it (or holding the capture); a
// picture or label with the default shape shows its parent's, and crNone hides it.
// While a box is open the game window takes no input and the pointer shows everywhere.
//
// Keys become typed characters of one byte: Esc is 27, Enter 13, and a text event
// its character when that is Latin-1. A key pressed with Alt held is a system character
// and types nothing; a character made with AltGr (the layout's third level) is typed. The main form
// holds the keyboard focus (no control of the game takes it), so it gets every character while no
// box is open; while one is, the topmost box gets the keys.
#pragma once

#include "backend/Backend.h"
#include "vcl/Controls.h"

#include <vector>

class TForm;

namespace vcl {

class ProgramRun;

class Screen {
  public:
    // The screen of this run: it paints into the run's machine and routes its input.
    explicit Screen(ProgramRun& run) : run_(run) {}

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
    // The part of the window the player's screen shows, in the window's coordinates.
    TRect ScreenArea();
    // Where a box of this size stands: in the middle of the screen as it is now.
    TRect BoxPlace(int width, int height);
    void Resized();

    void Dispatch(const backend::Event& event);
    void UpdatePointer();
    void ControlDestroyed(TControl* control);
    static bool IsSystemCharacter(const backend::Event& event);

  private:
    void mouse(const backend::Event& event);
    void key(const backend::Event& event);
    // The control of the main form under this point of the window (a graphic child
    // before the windowed control that holds it); null outside the form.
    TControl* controlAt(int x, int y) const;
    TCursor cursorAt(int x, int y) const;
    // The application's main form: the one the mouse and the keys go to while no box is
    // open. Null while the program has made no form yet.
    TForm* mainForm() const;

    ProgramRun& run_;
    std::vector<TForm*> forms_;
    std::vector<TRect> dirty_;
    std::vector<TRect> painting_; // the rectangles of the paint under way
    int width_ = 0;
    int height_ = 0;
    TControl* capture_ = nullptr;
    unsigned buttons_ = 0;
    int pointerX_ = -1, pointerY_ = -1;
    int pointerShown_ = -1; // unknown at first
};

} // namespace vcl
