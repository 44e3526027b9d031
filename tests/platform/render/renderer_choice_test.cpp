/*
 * Checks that IsSoftwareRasteriser can tell from the renderer name an OpenGL driver reports
 * whether drawing is done on the CPU.
 */
#include "platform/render/renderer_choice.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct DriverCase {
    std::string_view glRenderer;
    bool onTheCpu;
};

TEST(RendererChoice, TellsCpuRasterisersFromGpuDrivers) {
    // "LLVM" and "Mesa" also occur in the names of real GPUs, so neither word alone can decide.
    const DriverCase cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 Software Rasterizer", true},
        {"swrast", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-9-amd64)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"virgl (Mesa Intel(R) Xe Graphics)", false},
        {"", false},
    };
    for (const DriverCase& c : cases)
        EXPECT_EQ(rt::IsSoftwareRasteriser(c.glRenderer), c.onTheCpu) << c.glRenderer;
}

}  // namespace
