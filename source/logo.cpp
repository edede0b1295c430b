#include "logo.h"

#include "dis_display.h"
#include "dis_glcheck.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <limits>

using norvane::mathbase::Vector3T;

namespace {
int gCount = 0; // every trigger, whatever its name, adds one
const float kPiBy31 = 0.10134169850289655f;

// The fixed camera of the fan: eye on +Z looking at the origin.
const float kFovy = 0.7853982f, kAspect = 1.6f, kEyeZ = 6.0f;
// Row j's pivot: x = (j - 10) * kRowStep + sin t, y = kPivotY, z = 0.
const float kRowStep = 0.1f, kPivotY = -5.0f;
// The largest scale a beam gets; its y is 0.4 sin(5t + j) + 7.
const double kMaxScale[3] = {0.4, 7.4, 0.4};

// The first row whose beams lie wholly beyond the right side plane of the view whatever t and
// the beam's turn, for a mesh reaching radius from its pivot once scaled.
int firstHiddenRow(double radius) {
    // Right side plane through the eye: x = h * (kEyeZ - z); a point lies outside when
    // (x - h * (kEyeZ - z)) / sqrt(1 + h^2) is positive. The pivot has z = 0 and x >= (j - 10) * step - 1.
    const double h = kAspect * std::tan(0.5 * kFovy);
    const double slack = 1.01 * radius + 0.01; // rounding of the matrices and the pixel grid
    const double beyond = 1.0 + h * kEyeZ + slack * std::sqrt(1.0 + h * h);
    const double row = 10.0 + std::floor(beyond / kRowStep) + 1.0 + 2.0; // two rows more to spare
    return row < static_cast<double>(std::numeric_limits<int>::max()) ? static_cast<int>(row)
                                                                       : std::numeric_limits<int>::max();
}

// The farthest the mesh's box reaches from its pivot at the largest scale (rotation keeps lengths);
// not finite when the box is not.
double scaledRadius(const norvane::torvik::Mesh& mesh) {
    const auto& box = mesh.bounds;
    for (float end : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
        if (!std::isfinite(end)) return std::numeric_limits<double>::infinity();
    const double reach[3] = {std::max(std::fabs(box.min.x), std::fabs(box.max.x)),
                             std::max(std::fabs(box.min.y), std::fabs(box.max.y)),
                             std::max(std::fabs(box.min.z), std::fabs(box.max.z))};
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) squared += (kMaxScale[k] * reach[k]) * (kMaxScale[k] * reach[k]);
    return std::sqrt(squared);
}
} // namespace

Logo::Logo(EffectShared* shared) : MeshEffect(shared, "logo", {"logo"}) {}

int Logo::count() { return gCount; }
void Logo::resetParameters() { gCount = 0; }

void Logo::setup() {
    MeshEffect::setup();
    mLogo = findMesh("logo");
    const double radius = mLogo ? scaledRadius(*mLogo) : 0.0;
    mVisibleRows = std::isfinite(radius) ? firstHiddenRow(radius) : std::numeric_limits<int>::max();
}

// Every trigger adds a fan of beams, whatever its name.
Logo::Reads Logo::reads() const { return {{}, {}, true}; }

void Logo::trigger(float /*local*/, const std::string& /*name*/, const std::string& /*value*/) {
    if (gCount < std::numeric_limits<int>::max()) ++gCount;
}

void Logo::setValue(float /*local*/, const std::string& /*name*/, float /*value*/) {}

void Logo::draw(float t, float /*step*/, float /*progress*/) {
    setPerspective(kFovy, kAspect);
    setView(Vector3T<float>(0.0f, 0.0f, kEyeZ), Vector3T<float>(0.0f, 0.0f, 0.0f), 0.0f);

    DIS_GL(glDisable(GL_DEPTH_TEST));
    DIS_GL(glDisable(GL_CULL_FACE));
    DIS_GL(glEnable(GL_BLEND));
    DIS_GL(glBlendFunc(GL_ONE, GL_ONE));
    if (mLogo) {
        glColor4f(0.09f, 0.09f, 0.1f, 0.1f);
        // Rows past the visible ones would only be clipped away.
        const int rows = std::min(gCount, mVisibleRows);
        for (int i = 0; i < 32; ++i) {
            for (int j = 0; j < rows; ++j) {
                const float spread = static_cast<float>(j - 10) * kRowStep;
                setModel(Vector3T<float>(spread + std::sin(t), kPivotY, 0.0f),
                         static_cast<float>(i) * kPiBy31 + 2.0f * t, 0.0f, spread,
                         Vector3T<float>(0.4f, 0.4f * std::sin(5.0f * t + static_cast<float>(j)) + 7.0f, 0.4f));
                mLogo->draw();
            }
        }
    }
    DIS_GL(glDisable(GL_BLEND));
    // Effects drawn after this one in the frame blend with the function every frame starts with.
    DIS_GL(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    DIS_GL(glDisable(GL_CULL_FACE));
    DIS_GL(glDisable(GL_DEPTH_TEST));
}
