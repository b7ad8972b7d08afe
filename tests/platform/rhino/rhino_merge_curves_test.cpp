// RhinoMergeCurves: segments out of order and reversed join into one polyline, gaps above the
// tolerance split, keep-direction joins only head to tail, and other curves pass through.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_merge_curves.h"

namespace {

struct Merged {
    ON_SimpleArray<ON_Curve*> out;
    ~Merged() {
        for (int i = 0; i < out.Count(); ++i) delete out[i];
    }
};

std::vector<ON_3dPoint> Points(const ON_Curve* c) {
    ON_SimpleArray<ON_3dPoint> p;
    c->IsPolyline(&p);
    return std::vector<ON_3dPoint>(p.Array(), p.Array() + p.Count());
}

TEST(RhinoMergeCurves, JoinsSplitsAndKeepsDirections) {
    const ON_3dPoint a(0, 0, 0), b(1, 0, 0), c(1, 1, 0), d(0, 1, 0), b2(1.05, 0, 0), a2(0, 0.05, 0);
    struct Case {
        const char* name;
        std::vector<std::pair<ON_3dPoint, ON_3dPoint>> lines;
        double tolerance;
        bool keep;
        std::vector<std::vector<ON_3dPoint>> expect;  // in output order
    };
    const Case cases[] = {
        {"out of order and reversed", {{c, d}, {b, a}, {b, c}}, 0.1, false, {{a, b, c, d}}},
        {"closing square", {{a, b}, {c, d}, {b, c}, {a, d}}, 0.1, false, {{a, b, c, d, a}}},
        {"gap within the tolerance", {{a, b}, {c, b2}}, 0.1, false, {{a, b, c}}},
        {"gap above the tolerance", {{a, b}, {c, b2}}, 0.01, false, {{a, b}, {c, b2}}},
        {"closing across a gap", {{d, a2}, {b, c}, {a, b}, {c, d}}, 0.1, false, {{d, a2, b, c, d}}},
        {"keep direction joins head to tail", {{b, c}, {a, b}}, 0.1, true, {{a, b, c}}},
        {"keep direction leaves reversed pieces", {{a, b}, {c, b}}, 0.1, true, {{a, b}, {c, b}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::unique_ptr<ON_LineCurve>> lines;
        ON_SimpleArray<const ON_Curve*> in;
        for (const auto& l : k.lines) {
            lines.push_back(std::make_unique<ON_LineCurve>(l.first, l.second));
            in.Append(lines.back().get());
        }
        Merged m;
        ASSERT_TRUE(RhinoMergeCurves(in, m.out, k.tolerance, k.keep));
        ASSERT_EQ(m.out.Count(), static_cast<int>(k.expect.size()));
        for (int i = 0; i < m.out.Count(); ++i) {
            ASSERT_NE(ON_PolylineCurve::Cast(m.out[i]), nullptr);
            std::vector<ON_3dPoint> got = Points(m.out[i]), want = k.expect[static_cast<size_t>(i)];
            ASSERT_EQ(got.size(), want.size());
            // Unless directions are kept, either direction of a chain is right.
            bool forward = true, backward = !k.keep;
            for (size_t j = 0; j < got.size(); ++j) {
                forward = forward && got[j].DistanceTo(want[j]) <= k.tolerance;
                backward = backward && got[j].DistanceTo(want[want.size() - 1 - j]) <= k.tolerance;
            }
            EXPECT_TRUE(forward || backward);
        }
    }
}

TEST(RhinoMergeCurves, OtherCurvesPassThroughAndNothingFails) {
    const ON_ArcCurve arc{ON_Circle(ON_3dPoint(0, 0, 0), 1.0)};
    const ON_LineCurve line(ON_3dPoint(1, 0, 0), ON_3dPoint(2, 0, 0));
    ON_SimpleArray<const ON_Curve*> in;
    in.Append(&arc);
    in.Append(&line);
    in.Append(nullptr);
    Merged m;
    ASSERT_TRUE(RhinoMergeCurves(in, m.out, 0.1, false));
    ASSERT_EQ(m.out.Count(), 2);
    EXPECT_NE(ON_ArcCurve::Cast(m.out[0]), nullptr);
    EXPECT_NE(ON_PolylineCurve::Cast(m.out[1]), nullptr);
    Merged none;
    EXPECT_FALSE(RhinoMergeCurves(ON_SimpleArray<const ON_Curve*>(), none.out, 0.1, false));
}

}  // namespace
