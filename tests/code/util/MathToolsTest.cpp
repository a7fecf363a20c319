// MathTools: random draws and their test switches, angle wrapping, interpolation,
// sides, box distances and the rotation helpers.
#include "util/MathTools.h"

#include "engine/Vision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// An engine entity for the test's lifetime.
struct ScopedEntity {
  // Owns one heap entity and deletes it in the destructor, so the entity is freed when the scope
  // ends, even when an ASSERT returns from the test early.
  VisBaseEntity_cl* e = new VisBaseEntity_cl();
  ~ScopedEntity() { delete e; }
};

// Its TearDown resets all three global random switches, so a test that turns on fixed or maximum
// draws, or seeds the Gaussian source, leaves nothing behind for the next test.
class MathToolsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MathTools::SetUseFixedRandom(false);
    MathTools::SetTestRandReturnMax(false);
    // A state of 0 is the unseeded one: the clock test below shows that the source then seeds
    // itself from local time on its next draw.
    MathTools::SetGaussianRandomState(0);
  }
};

TEST_F(MathToolsTest, RandomIntRangesAndTestSwitches) {
  // Seeds the engine's shared generator so the 200 loop draws repeat from run to run.
  VSeedRandom(7);
  for (int i = 0; i < 200; ++i) {
    // The upper bound is exclusive, so [5, 6) and a count of 1 each have one possible result; a
    // count of 0 also yields 0.
    EXPECT_EQ(MathTools::RandomInt(5, 6), 5);
    EXPECT_EQ(MathTools::RandomInt(1), 0);
    EXPECT_EQ(MathTools::RandomInt(0), 0);
    const int r = MathTools::RandomInt(3, 10);
    EXPECT_GE(r, 3);
    EXPECT_LT(r, 10);
    const int n = MathTools::RandomInt(4);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 4);
  }
  // With fixed random on, every draw gives the lowest value of its range. Adding return-max gives
  // the highest value, one below the exclusive bound, so RandomInt(3, 10) is 9.
  MathTools::SetUseFixedRandom(true);
  EXPECT_EQ(MathTools::RandomInt(3, 10), 3);
  EXPECT_EQ(MathTools::RandomInt(10), 0);
  MathTools::SetTestRandReturnMax(true);
  EXPECT_EQ(MathTools::RandomInt(3, 10), 9);
  EXPECT_EQ(MathTools::RandomInt(10), 9);
}

// Bounds at the ends of the int range: the span is no int.
TEST_F(MathToolsTest, RandomIntBetweenTheEndsOfTheIntRange) {
  VSeedRandom(7);
  for (int i = 0; i < 50; ++i) {
    // INT_MAX - INT_MIN is 2^32 - 1 and does not fit an int, yet every result must still lie in
    // the half-open range.
    const int r = MathTools::RandomInt(INT_MIN, INT_MAX);
    EXPECT_GE(r, INT_MIN);
    EXPECT_LT(r, INT_MAX);
  }
  // A reversed range returns its first bound.
  EXPECT_EQ(MathTools::RandomInt(INT_MAX, INT_MIN), INT_MAX);
  MathTools::SetUseFixedRandom(true);
  MathTools::SetTestRandReturnMax(true);
  // Even with return-max on, the empty range [INT_MIN, INT_MIN) gives INT_MIN, not a value one
  // below it that would wrap around.
  EXPECT_EQ(MathTools::RandomInt(INT_MIN, INT_MIN), INT_MIN);
}

TEST_F(MathToolsTest, SaturatedIntTruncatesAndStopsAtTheEndsOfTheRange) {
  const double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int expected;
  } cases[] = {
      {2.9, 2},           {-2.9, -2},          {1e30, INT_MAX},       {-1e30, INT_MIN},
      {kInf, INT_MAX},    {-kInf, INT_MIN},    {std::nan(""), 0},     {2147483647.9, INT_MAX},
      {-2147483648.9, INT_MIN}, {2147483646.5, 2147483646}, {-0.5, 0},
  };
  // Truncation goes toward zero and clamps at the int limits, and NaN maps to 0. So 2147483647.9
  // gives INT_MAX, and -0.5 gives 0 rather than -1.
  for (const auto& c : cases) EXPECT_EQ(MathTools::SaturatedInt(c.value), c.expected) << c.value;
}

TEST_F(MathToolsTest, SeededDrawsRepeat) {
  // Each round pushes a unit float, a float in [-5, 5] and an int, so the bound checks below step
  // through the vector in threes.
  auto draw = [] {
    std::vector<float> v;
    for (int i = 0; i < 20; ++i) {
      v.push_back(MathTools::RandomFloat());
      v.push_back(MathTools::RandomFloat(-5.0f, 5.0f));
      v.push_back((float)MathTools::RandomInt(0, 1000));
    }
    return v;
  };
  VSeedRandom(1234);
  const std::vector<float> first = draw();
  VSeedRandom(1234);
  EXPECT_EQ(draw(), first);
  for (size_t i = 0; i < first.size(); i += 3) {
    EXPECT_GE(first[i], 0.0f);
    EXPECT_LE(first[i], 1.0f);
    EXPECT_GE(first[i + 1], -5.0f);
    EXPECT_LE(first[i + 1], 5.0f);
  }
  // Equal angle bounds leave nothing random. 30 degrees gives (sin 30, cos 30, 0) = (0.5, 0.866,
  // 0), so the angle is measured from +y towards +x in the ground plane.
  const VisVector_cl dir = MathTools::RandomDirection(30.0f, 30.0f);
  EXPECT_NEAR(dir.x, 0.5f, 1e-5f);
  EXPECT_NEAR(dir.y, std::sqrt(3.0f) / 2, 1e-5f);
  EXPECT_EQ(dir.z, 0.0f);
}

// Sound draws come from a stream of their own: the game's seeded draws are the same
// whether or not sounds were picked in between.
TEST_F(MathToolsTest, SoundDrawsLeaveTheGamesDrawsAlone) {
  VSeedRandom(99);
  // a and b are the first two game draws after seed 99. After reseeding, a comes out again, and b
  // must still come next despite the 100 sound draws in between.
  const int a = MathTools::RandomInt(1000), b = MathTools::RandomInt(1000);
  VSeedRandom(99);
  EXPECT_EQ(MathTools::RandomInt(1000), a);
  for (int i = 0; i < 50; ++i) {
    const int n = MathTools::SoundRandomInt(7);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, 7);
    const float u = MathTools::SoundRandomUnit();
    EXPECT_GE(u, 0.0f);
    EXPECT_LT(u, 1.0f);
  }
  EXPECT_EQ(MathTools::RandomInt(1000), b);
  EXPECT_EQ(MathTools::SoundRandomInt(1), 0);
  MathTools::SetUseFixedRandom(true);
  // Sound draws obey the same test switches: 0 when fixed, count - 1 = 6 when returning the
  // maximum.
  EXPECT_EQ(MathTools::SoundRandomInt(7), 0);
  MathTools::SetTestRandReturnMax(true);
  EXPECT_EQ(MathTools::SoundRandomInt(7), 6);
}

TEST_F(MathToolsTest, GaussianRandomIsRepeatableAndPeakedAtZero) {
  MathTools::SetGaussianRandomState(0x12345678u);
  std::vector<float> first;
  for (int i = 0; i < 10; ++i) first.push_back(MathTools::GaussianRandom());
  // Drawing advances the state, so resetting it to the seed is what makes the second loop repeat
  // the first ten values.
  EXPECT_NE(MathTools::GetGaussianRandomState(), 0x12345678u);
  MathTools::SetGaussianRandomState(0x12345678u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(MathTools::GaussianRandom(), first[i]);

  int central = 0;
  double sum = 0;
  // 20000 draws continue from the reseeded state. Every value must stay in [-1, 1] with a mean
  // near 0, and more than 70% must fall inside |g| < 0.5, where a uniform draw would put about
  // half.
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const float g = MathTools::GaussianRandom();
    ASSERT_GE(g, -1.0f);
    ASSERT_LE(g, 1.0f);
    if (std::fabs(g) < 0.5f) ++central;
    sum += g;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.05);
  EXPECT_GT(central, n * 7 / 10) << "a uniform draw would put half in the middle";

}

// Unseeded, the source seeds itself from the engine's local time in seconds: with the
// time held still two runs draw the same, another second draws otherwise.
TEST_F(MathToolsTest, GaussianRandomSeedsItselfFromTheLocalTimeClock) {
  // Holds the engine clock at the given time and zeroes the state, so the first draw seeds from
  // that time. The real clock is restored before returning.
  auto firstDraws = [](const VLocalTime& now) {
    VSetFixedLocalTime(&now);
    MathTools::SetGaussianRandomState(0);
    std::vector<float> v;
    for (int i = 0; i < 5; ++i) v.push_back(MathTools::GaussianRandom());
    VSetFixedLocalTime(nullptr);
    return v;
  };
  // Times and their seconds since 1970 (Unix time, the fields read as they stand).
  struct Case {
    VLocalTime now;
    uint32_t seconds;
  } cases[] = {{{2026, 12, 13, 14, 58, 40, 0}, 1797173920u},
               {{2000, 2, 29, 23, 59, 59, 0}, 951868799u},
               {{1970, 1, 2, 0, 0, 1, 0}, 86401u},
               {{2106, 2, 7, 6, 28, 17, 0}, 1u}};  // the low 32 bits
  for (const Case& c : cases) {
    const std::vector<float> first = firstDraws(c.now);
    VLocalTime laterInTheSecond = c.now;
    // Milliseconds do not enter the seed; only whole seconds do.
    laterInTheSecond.milliseconds = 999;
    EXPECT_EQ(firstDraws(laterInTheSecond), first) << c.seconds;
    // Seeding by hand with the listed seconds must reproduce the clock-seeded draws, which ties
    // the seed to those seconds, kept to their low 32 bits.
    MathTools::SetGaussianRandomState(c.seconds);
    for (float g : first) EXPECT_EQ(MathTools::GaussianRandom(), g) << c.seconds;
    VLocalTime nextSecond = c.now;
    // One second later gives a different seed and different draws.
    ++nextSecond.second;
    EXPECT_NE(firstDraws(nextSecond), first) << c.seconds;
  }
}

// The uniform draws keep the 0..32767 range their callers scale by.
TEST_F(MathToolsTest, UniformDrawsSpanZeroTo32767) {
  VSeedRandom(5);
  // lo starts at the top and hi at 0, so the first draw moves both.
  int lo = V_RAND_MAX, hi = 0;
  float top = 0.0f;
  // 200000 draws over 32768 values make it all but certain that both ends appear.
  for (int i = 0; i < 200000; ++i) {
    const int r = VRandomInt();
    lo = std::min(lo, r);
    hi = std::max(hi, r);
    top = std::max(top, MathTools::RandomFloat());
  }
  EXPECT_EQ(V_RAND_MAX, 32767);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 32767);
  // RandomFloat reaches 1.0 itself, so its range is closed at the top.
  EXPECT_FLOAT_EQ(top, 1.0f);
}

TEST_F(MathToolsTest, AnglesWrapIntoTheirRanges) {
  struct Case {
    float in, wrapped, clamped;
  } cases[] = {{180, -180, 180},  {-180, -180, 180}, {360, 0, 0},       {0, 0, 0},
               {540, -180, 180},  {-190, 170, 170},  {725.5f, 5.5f, 5.5f}, {179.5f, 179.5f, 179.5f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(MathTools::WrapAngle(c.in), c.wrapped) << c.in;
    EXPECT_FLOAT_EQ(MathTools::Clamp360(c.in), c.clamped) << c.in;
  }
  // AngleDiff is the unsigned shortest gap: 170 to -170 is 20, not 340, and opposite angles give
  // 180.
  EXPECT_FLOAT_EQ(MathTools::AngleDiff(170, -170), 20.0f);
  EXPECT_FLOAT_EQ(MathTools::AngleDiff(-90, 90), 180.0f);
  EXPECT_FLOAT_EQ(MathTools::AngleDiff(350, 10), 20.0f);
  float v = 13.0f;
  // Folds into [2, 5) by whole periods of 3: 13 - 3*3 = 4.
  MathTools::Wrap(v, 2.0f, 5.0f);
  EXPECT_FLOAT_EQ(v, 4.0f);
}

TEST_F(MathToolsTest, WrappingEndsForHugeInputsAndEmptyRanges) {
  // At 1e30 a float has no fractional precision left, yet the result must still land inside the
  // range.
  const float huge = MathTools::WrapAngle(1e30f);
  EXPECT_GE(huge, -180.0f);
  EXPECT_LT(huge, 180.0f);
  const float clamped = MathTools::Clamp360(-3e12f);
  EXPECT_GE(clamped, 0.0f);
  EXPECT_LT(clamped, 360.0f);
  // Infinity is passed through as infinity.
  EXPECT_TRUE(std::isinf(MathTools::WrapAngle(std::numeric_limits<float>::infinity())));
  float v = 7.0f;
  MathTools::Wrap(v, 3.0f, 3.0f);
  EXPECT_EQ(v, 7.0f) << "an empty range leaves the value alone";
}

TEST_F(MathToolsTest, InterpolationAndSides) {
  EXPECT_FLOAT_EQ(MathTools::CosineInterpolate(2, 10, 0), 2);
  // At the halfway point cosine and linear agree (2 + 8*0.5 = 6). At 0.25 the cosine curve eases
  // in and stays below the linear value.
  EXPECT_FLOAT_EQ(MathTools::CosineInterpolate(2, 10, 0.5f), 6);
  EXPECT_FLOAT_EQ(MathTools::CosineInterpolate(2, 10, 1), 10);
  EXPECT_LT(MathTools::CosineInterpolate(0, 1, 0.25f), MathTools::LinearInterpolate(0, 1, 0.25f));
  EXPECT_FLOAT_EQ(MathTools::LinearInterpolate(2, 10, 0.25f), 4);

  // From b = (1, 1) towards a along +x, the side is the +y half; the line itself is neither.
  const VisVector_cl a(11, 1, 0), b(1, 1, 7);
  // z is ignored: b has z 7 and the target has z -50. (-3, 2) lies above the line y = 1 and
  // counts; (6, 0) below it and (20, 1) on it do not.
  EXPECT_TRUE(MathTools::IsTargetOnRightSide(a, b, VisVector_cl(-3, 2, -50)));
  EXPECT_FALSE(MathTools::IsTargetOnRightSide(a, b, VisVector_cl(6, 0, 0)));
  EXPECT_FALSE(MathTools::IsTargetOnRightSide(a, b, VisVector_cl(20, 1, 0)));

  const VisVector_cl p(1, 2, 3), q(4, 6, 15);
  // The offset (3, 4, 12) has length 13; without z it is (3, 4), of length 5.
  EXPECT_FLOAT_EQ(MathTools::DistanceBetweenVectors(p, q), 13.0f);
  EXPECT_FLOAT_EQ(MathTools::DistanceBetweenVectorsSquared(p, q), 169.0f);
  EXPECT_FLOAT_EQ(MathTools::DistanceBetweenVectorsIgnoreZ(p, q), 5.0f);
  EXPECT_FLOAT_EQ(MathTools::DistanceBetweenVectorsIgnoreZSquared(p, q), 25.0f);
}

TEST_F(MathToolsTest, BoxDistancesInTheBoxFrameIgnoreHeight) {
  // The box is 4 by 2 around its local origin. The 90 degree turn sends local x to world y, so in
  // world terms its half-extents are 1 along x and 2 along y, centred at (10, 10).
  const VisBoundingBox_cl box(VisVector_cl(-2, -1, 0), VisVector_cl(2, 1, 1));
  VisMatrix3x3_cl turned;
  turned.SetEulerAngles(90, 0, 0);  // the box's long side along y
  const VisVector_cl origin(10, 10, 0);
  // The z of 500 is far above the box top, yet the distance is 0: the offset (0.5, 1.5) lies
  // within the half-extents (1, 2).
  EXPECT_FLOAT_EQ(MathTools::DistanceToOrientedBoundingBox(VisVector_cl(10.5f, 11.5f, 500), box, origin, turned), 0);
  // An x offset of 3 minus half-extent 1 gives 2. A y offset of 5 minus half-extent 2 gives 3. (4
  // - 1)^2 + (6 - 2)^2 = 25.
  EXPECT_NEAR(MathTools::DistanceToOrientedBoundingBox(VisVector_cl(13, 10, 0), box, origin, turned), 2.0f, 1e-5f);
  EXPECT_NEAR(MathTools::DistanceToOrientedBoundingBox(VisVector_cl(10, 15, 0), box, origin, turned), 3.0f, 1e-5f);
  EXPECT_NEAR(MathTools::DistanceToOrientedBoundingBoxSquared(VisVector_cl(14, 16, 0), box, origin, turned), 9 + 16,
              1e-4f);

  ScopedEntity entity;
  // Without a model the distance is to the entity position at the origin: |(3, 4)| = 5.
  EXPECT_NEAR(MathTools::DistanceToEntityBoundingBox(VisVector_cl(3, 4, 0), entity.e), 5.0f, 1e-5f)
      << "without a model the entity is a point";
  // The model's box turns, scales and moves with the entity.
  VDynamicMesh* mesh = new VDynamicMesh("box.model");
  ASSERT_TRUE(mesh->LoadFromXml("<model><bbox min=\"-2/-1/0\" max=\"2/1/1\"/></model>"));
  entity.e->SetMesh(mesh);
  entity.e->SetPosition(VisVector_cl(10, 0, 0));
  entity.e->SetOrientation(90, 0, 0);
  // Turned 90 degrees, the y offset 4 minus half-extent 2 gives 2, and the x offset 3 minus 1
  // gives 2, squared 4. At scale 2 the y half-extent is 4, so (10, 4) touches the box.
  EXPECT_NEAR(MathTools::DistanceToEntityBoundingBox(VisVector_cl(10, 4, 9), entity.e), 2.0f, 1e-5f);
  EXPECT_NEAR(MathTools::DistanceToEntityBoundingBoxSquared(VisVector_cl(13, 0, 0), entity.e), 4.0f, 1e-4f);
  entity.e->SetScaling(2.0f);
  EXPECT_NEAR(MathTools::DistanceToEntityBoundingBox(VisVector_cl(10, 4, 0), entity.e), 0.0f, 1e-5f);
  // A null entity yields a distance above 1e30.
  EXPECT_GT(MathTools::DistanceToEntityBoundingBox(VisVector_cl(0, 0, 0), nullptr), 1e30f);
}

TEST_F(MathToolsTest, RotationHelpersConvertBothWays) {
  float m[3][3];
  // The axis has length 2; the result is the standard 90 degree turn about z, so the axis is
  // normalised.
  ASSERT_TRUE(AxisAngleToRotationMatrix(m, VisVector_cl(0, 0, 2), 90));
  const float expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r][c], expected[r][c], 1e-6f) << r << c;
  // An axis of length 5e-5 is refused. The checked entries show an identity row, not the earlier
  // matrix whose m[0][0] was 0.
  EXPECT_FALSE(AxisAngleToRotationMatrix(m, VisVector_cl(0, 0, 0.00005f), 90));
  EXPECT_EQ(m[0][0], 1.0f);
  EXPECT_EQ(m[0][1], 0.0f);

  // Round trips, including half turns (the branch without a large trace).
  const struct {
    VisVector_cl axis;
    float degrees;
  } rotations[] = {{{0, 0, 1}, 90}, {{1, 2, 3}, 40}, {{1, 0, 0}, 180}, {{0, 1, 0}, 180}, {{0, 0, 1}, 180}, {{1, 1, 0}, 170}};
  for (const auto& r : rotations) {
    float a[3][3], back[3][3], q[4];
    AxisAngleToRotationMatrix(a, r.axis, r.degrees);
    Matrix3x3ToQuaternion(a, q);
    // The quaternion must come out unit length before converting back.
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
    QuaternionToMatrix3x3(q, back);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(back[i][j], a[i][j], 1e-5f) << r.degrees << " at " << i << j;
  }

  // Multiplication may write into an operand.
  float x[3][3], y[3][3], xy[3][3];
  AxisAngleToRotationMatrix(x, VisVector_cl(1, 0, 0), 30);
  AxisAngleToRotationMatrix(y, VisVector_cl(0, 1, 0), 50);
  Matrix3x3Multiply(xy, x, y);
  // The output aliases the first operand, so the product must equal the one written to a separate
  // matrix. Row 0 of a turn about x is (1, 0, 0), so xy[0][1] equals y[0][1], which is 0 for a
  // turn about y.
  Matrix3x3Multiply(x, x, y);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(x[i][j], xy[i][j]);
  EXPECT_NEAR(xy[0][1], 0.0f, 1e-6f);
}

}  // namespace
