// The figures on small pictures whose differences are known.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/compare/fault_names.h"
#include "tools/compare/metrics.h"

namespace {

// A 16 x 8 picture of vertical stripes of different widths, so a one-pixel move is visible.
RgbaImage stripes()
{
    RgbaImage image = image_make(16, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint8_t *p = image_pixel(image, x, y);
            const bool on = (x % 5) < 2 || x == 7;
            p[0] = on ? 200 : 10;
            p[1] = static_cast<uint8_t>(30 * y);
            p[2] = on ? 30 : 90;
            p[3] = 255;
        }
    }
    return image;
}

TEST(CompareFigures, IdenticalPicturesAgreeExactly)
{
    const RgbaImage a = stripes();
    const CompareFigures f = compare_figures(a, a, 16);
    EXPECT_TRUE(std::isinf(f.psnr));
    EXPECT_EQ(f.off_pixels, 0);
    EXPECT_EQ(f.max_error[0] + f.max_error[1] + f.max_error[2], 0);
    EXPECT_TRUE(compare_within(f, CompareThresholds{0.0, 99.0, true}));
}

TEST(CompareFigures, OneChangedPixel)
{
    const RgbaImage a = stripes();
    RgbaImage b = a;
    image_pixel(b, 3, 4)[0] = static_cast<uint8_t>(image_pixel(a, 3, 4)[0] + 20);
    const CompareFigures f = compare_figures(b, a, 16);
    EXPECT_EQ(f.max_error[0], 20);
    EXPECT_EQ(f.max_error[1], 0);
    EXPECT_DOUBLE_EQ(f.mean_error[0], 20.0 / 128.0);
    EXPECT_EQ(f.off_pixels, 1);
    EXPECT_DOUBLE_EQ(f.off_share, 1.0 / 128.0);
    // MSE over all three channels: 400 / (3 * 128).
    EXPECT_NEAR(f.psnr, 10.0 * std::log10(255.0 * 255.0 * 3.0 * 128.0 / 400.0), 1e-9);
    EXPECT_EQ(compare_figures(b, a, 20).off_pixels, 0); // the tolerance is not exceeded
}

TEST(CompareFigures, ShiftedPictureIsDisplacedAndFails)
{
    const RgbaImage a = stripes();
    RgbaImage b = a;
    fault_apply_to_picture(compare_fault_shift, &b);
    const CompareFigures f = compare_figures(b, a, 16);
    EXPECT_EQ(f.displacement_x, 1);
    EXPECT_EQ(f.displacement_y, 0);
    EXPECT_FALSE(compare_within(f, CompareThresholds{1.0, 0.0, true}));
    EXPECT_TRUE(compare_within(f, CompareThresholds{1.0, 0.0, false}));
}

TEST(CompareFigures, SwappedChannelsShowInRedAndBlue)
{
    const RgbaImage a = stripes();
    RgbaImage b = a;
    fault_apply_to_picture(compare_fault_swap_rb, &b);
    const CompareFigures f = compare_figures(b, a, 16);
    EXPECT_EQ(f.max_error[0], 170); // the stripes: 200 and 30
    EXPECT_EQ(f.max_error[1], 0);
    EXPECT_EQ(f.max_error[2], 170);
    EXPECT_EQ(f.off_pixels, 128);
}

TEST(CompareFigures, DifferenceImageMarksPixelsOverTheTolerance)
{
    const RgbaImage a = stripes();
    RgbaImage b = a;
    image_pixel(b, 1, 1)[1] = static_cast<uint8_t>(image_pixel(a, 1, 1)[1] + 40);
    image_pixel(b, 2, 1)[1] = static_cast<uint8_t>(image_pixel(a, 2, 1)[1] + 4);
    const RgbaImage d = compare_difference_image(b, a, 16);
    const uint8_t *over = image_pixel(d, 1, 1);
    const uint8_t *under = image_pixel(d, 2, 1);
    const uint8_t *same = image_pixel(d, 3, 1);
    EXPECT_EQ(over[0], 255);
    EXPECT_EQ(over[1], 0);
    EXPECT_EQ(under[2], 0);
    EXPECT_GT(under[0], 90);
    EXPECT_EQ(same[0], same[1]);
    EXPECT_EQ(same[1], same[2]);
    EXPECT_LT(same[0], 64);
}

} // namespace
