// The program's start: the window, the layout and the state of a new game.
#include "support/headless/CourtPlace.h"
#include "support/headless/GameDriver.h"
#include "window/break2.h"

#include <gtest/gtest.h>

using harness::GameDriver;

TEST(StartState, NewGameBeforeTheFirstTick) {
    GameDriver game;
    game.start();
    ASSERT_FALSE(game.finished());
    EXPECT_EQ(form1->lblbuenas->Caption.get(), "0");
    EXPECT_EQ(form1->imgvidas->Width, 50);
    EXPECT_EQ(form1->pb->Position, 0);
    // The court stands where the window was drawn; the other tests read it from the form.
    const TRect court = harness::courtOnScreen();
    EXPECT_EQ(court.x, 2);
    EXPECT_EQ(court.y, 91);
    EXPECT_EQ(court.w, 591);
    EXPECT_EQ(court.h, 433);
    EXPECT_EQ(form1->raqueta->Left, 230);
    EXPECT_EQ(form1->raqueta->Top, 418);
    EXPECT_EQ(form1->balon->Left, 288);
    EXPECT_EQ(form1->balon->Top, 0);
    EXPECT_EQ(movx, 3);
    EXPECT_EQ(movy, 3);
    EXPECT_EQ(velocidad, 3);
    EXPECT_EQ(vidas, 3);
    EXPECT_EQ(buenas, 0);
    EXPECT_EQ(seguidas, 0);
    EXPECT_EQ(game.pixel(700, 590), 0xA6CAF0u); // sky blue below the layout
    EXPECT_EQ(game.pixel(100, 300), 0xF0F0F0u); // the court's face colour
    game.ticks(1);
    EXPECT_EQ(form1->balon->Left, 291);
    EXPECT_EQ(form1->balon->Top, 3);
    game.save("/tmp/start.ppm");
}
