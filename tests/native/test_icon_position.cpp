// The minimised dialog's icon position: centred, with the division truncating toward zero.
#include "ui/icon_position.h"

#include <gtest/gtest.h>

namespace {

struct IconCase {
    int clientWidth, clientHeight, iconWidth, iconHeight;
    int x, y;
};

TEST(IconPosition, CentresAndTruncatesTowardZero) {
    const IconCase cases[] = {
        {36, 36, 32, 32, 2, 2},   // room to spare: the icon sits at (2, 2)
        {20, 36, 32, 32, -5, 2},  // -11 / 2 is -5, where flooring would give -6
        {36, 20, 32, 32, 2, -5},  // the same rule for y
    };
    for (const IconCase& c : cases) {
        ui::IconOrigin origin =
            ui::IconPosition(c.clientWidth, c.clientHeight, c.iconWidth, c.iconHeight);
        EXPECT_EQ(c.x, origin.x) << c.clientWidth << " x " << c.clientHeight;
        EXPECT_EQ(c.y, origin.y) << c.clientWidth << " x " << c.clientHeight;
    }
}

}  // namespace
