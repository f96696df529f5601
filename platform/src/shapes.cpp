// Filled and outlined 2D shapes, colour helpers and collision tests, drawn through the batch.
#include "platform_internal.h"
#include "rlgl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quorvantile::platform {
namespace {

// Largest distance, in pixels, between a true arc and its polygon when segments are chosen
// automatically.
constexpr float kSmoothCircleErrorRate = 0.5f;

void color(Color c) { rlColor4ub(c.r, c.g, c.b, c.a); }

void triangle(Vector2 a, Vector2 b, Vector2 c) {
  rlVertex2f(a.x, a.y);
  rlVertex2f(b.x, b.y);
  rlVertex2f(c.x, c.y);
}

// The direction of an angle in degrees, as (cosine, sine).
Vector2 unitAt(float degrees) {
  const float radians = degrees * DEG2RAD;
  return Vector2{std::cos(radians), std::sin(radians)};
}

Vector2 pointAt(Vector2 center, Vector2 unit, float radius) {
  return Vector2{center.x + unit.x * radius, center.y + unit.y * radius};
}

Vector2 onCircle(Vector2 center, float radius, float degrees) { return pointAt(center, unitAt(degrees), radius); }

// The unit vectors at the `segments + 1` angles an arc passes through, written to `out`. The angle
// is accumulated one step at a time (not start + i * step), which fixes every vertex's bits; each
// direction is computed once and shared by neighbouring segments and both edges of a band.
void arcDirections(float start, float end, int segments, Vector2* out) {
  const float step = (end - start) / static_cast<float>(segments);
  float angle = start;
  for (int i = 0; i <= segments; ++i) {
    out[i] = unitAt(angle);
    angle += step;
  }
}

// Directions of an arc drawn once, in a buffer reused by the next arc (drawing is single-threaded).
const Vector2* scratchArcDirections(float start, float end, int segments) {
  static std::vector<Vector2> directions;
  directions.resize(static_cast<size_t>(segments) + 1);
  arcDirections(start, end, segments, directions.data());
  return directions.data();
}

// Segments for an arc of `degrees` so that the chord error stays under kSmoothCircleErrorRate.
int autoSegments(float radius, float degrees, int requested) {
  const int minimum = static_cast<int>(std::ceil(degrees / 90.0f));
  if (requested >= minimum && requested > 0) return requested;
  if (radius <= kSmoothCircleErrorRate) return std::max(minimum, 4);
  const float th = std::acos(2.0f * std::pow(1.0f - kSmoothCircleErrorRate / radius, 2.0f) - 1.0f);
  const int segments = static_cast<int>((degrees / 360.0f) * std::ceil(2.0f * PI / th));
  return std::max(segments, std::max(minimum, 1));
}

// A pie slice from the centre, `segments` triangles, through `directions` (segments + 1 of them).
void sector(Vector2 center, float radius, const Vector2* directions, int segments, Color c) {
  rlSetTexture(0);
  rlBegin(RL_TRIANGLES);
  color(c);
  for (int i = 0; i < segments; ++i) {
    triangle(center, pointAt(center, directions[i + 1], radius), pointAt(center, directions[i], radius));
  }
  rlEnd();
}

void sector(Vector2 center, float radius, float start, float end, int segments, Color c) {
  sector(center, radius, scratchArcDirections(start, end, segments), segments, c);
}

// The band between two concentric arcs, through `directions` (segments + 1 of them).
void band(Vector2 center, float inner, float outer, const Vector2* directions, int segments, Color c) {
  rlSetTexture(0);
  rlBegin(RL_QUADS);
  color(c);
  Vector2 a = pointAt(center, directions[0], outer);
  Vector2 b = pointAt(center, directions[0], inner);
  for (int i = 0; i < segments; ++i) {
    const Vector2 d = pointAt(center, directions[i + 1], inner);
    const Vector2 e = pointAt(center, directions[i + 1], outer);
    rlVertex2f(a.x, a.y);
    rlVertex2f(b.x, b.y);
    rlVertex2f(d.x, d.y);
    rlVertex2f(e.x, e.y);
    a = e;
    b = d;
  }
  rlEnd();
}

void band(Vector2 center, float inner, float outer, float start, float end, int segments, Color c) {
  band(center, inner, outer, scratchArcDirections(start, end, segments), segments, c);
}

// Rounded rectangles' corners, in the order top-left, top-right, bottom-right, bottom-left: the
// centre of each quarter circle and the angle its arc starts at (each arc spans 90 degrees).
constexpr float kCornerStarts[4] = {180.0f, 270.0f, 0.0f, 90.0f};

std::array<Vector2, 4> cornerCenters(Rectangle rec, float radius) {
  return {Vector2{rec.x + radius, rec.y + radius}, Vector2{rec.x + rec.width - radius, rec.y + radius},
          Vector2{rec.x + rec.width - radius, rec.y + rec.height - radius},
          Vector2{rec.x + radius, rec.y + rec.height - radius}};
}

// The directions of all four corner arcs for `segments` per corner, corner after corner, each
// `segments + 1` long. Kept for the last few segment counts: a HUD draws dozens of rounded
// rectangles a frame with one or two counts, whose corners then need no sine or cosine at all.
const Vector2* cornerDirections(int segments) {
  struct Entry {
    int segments = 0;
    std::vector<Vector2> directions;
  };
  static std::array<Entry, 4> cache;
  static size_t next = 0;
  for (const Entry& entry : cache) {
    if (entry.segments == segments) return entry.directions.data();
  }
  Entry& entry = cache[next];
  next = (next + 1) % cache.size();
  const size_t per_corner = static_cast<size_t>(segments) + 1;
  entry.segments = segments;
  entry.directions.resize(4 * per_corner);
  for (size_t i = 0; i < 4; ++i) {
    arcDirections(kCornerStarts[i], kCornerStarts[i] + 90.0f, segments, entry.directions.data() + i * per_corner);
  }
  return entry.directions.data();
}

float roundedRadius(Rectangle rec, float roundness) {
  roundness = std::min(roundness, 1.0f);
  return rec.width > rec.height ? rec.height * roundness / 2.0f : rec.width * roundness / 2.0f;
}

int cornerSegments(float radius, int requested) {
  if (requested >= 4) return requested;
  return std::max(autoSegments(radius, 90.0f, 0), 4);
}

// An axis-aligned rectangle whose colour runs from `top` along its upper edge to `bottom`.
void gradientQuad(Rectangle rec, Color top, Color bottom) {
  rlSetTexture(0);
  rlBegin(RL_QUADS);
  color(top);
  rlVertex2f(rec.x, rec.y);
  color(bottom);
  rlVertex2f(rec.x, rec.y + rec.height);
  rlVertex2f(rec.x + rec.width, rec.y + rec.height);
  color(top);
  rlVertex2f(rec.x + rec.width, rec.y);
  rlEnd();
}

}  // namespace
}  // namespace quorvantile::platform

using namespace quorvantile::platform;

extern "C" {

Color Fade(Color color, float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  return Color{color.r, color.g, color.b, static_cast<unsigned char>(255.0f * alpha)};
}

bool ColorIsEqual(Color col1, Color col2) {
  return col1.r == col2.r && col1.g == col2.g && col1.b == col2.b && col1.a == col2.a;
}

bool CheckCollisionPointRec(Vector2 point, Rectangle rec) {
  return point.x >= rec.x && point.x < rec.x + rec.width && point.y >= rec.y && point.y < rec.y + rec.height;
}

void DrawRectangleRec(Rectangle rec, Color color) { gradientQuad(rec, color, color); }

void DrawRectangle(int posX, int posY, int width, int height, Color color) {
  DrawRectangleRec(Rectangle{static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width),
                             static_cast<float>(height)},
                   color);
}

void DrawRectangleGradientV(int posX, int posY, int width, int height, Color top, Color bottom) {
  gradientQuad(Rectangle{static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width),
                         static_cast<float>(height)},
               top, bottom);
}

// The band lies inside the rectangle; a band thicker than half the smaller side fills it.
void DrawRectangleLinesEx(Rectangle rec, float lineThick, Color color) {
  if (lineThick > rec.width || lineThick > rec.height) {
    lineThick = rec.width >= rec.height ? rec.height / 2.0f : rec.width / 2.0f;
  }
  DrawRectangleRec(Rectangle{rec.x, rec.y, rec.width, lineThick}, color);
  DrawRectangleRec(Rectangle{rec.x, rec.y + rec.height - lineThick, rec.width, lineThick}, color);
  DrawRectangleRec(Rectangle{rec.x, rec.y + lineThick, lineThick, rec.height - lineThick * 2.0f}, color);
  DrawRectangleRec(
      Rectangle{rec.x + rec.width - lineThick, rec.y + lineThick, lineThick, rec.height - lineThick * 2.0f}, color);
}

void DrawRectangleRounded(Rectangle rec, float roundness, int segments, Color c) {
  if (roundness <= 0.0f || rec.width < 1.0f || rec.height < 1.0f) {
    DrawRectangleRec(rec, c);
    return;
  }
  const float radius = roundedRadius(rec, roundness);
  if (radius <= 0.0f) return;
  segments = cornerSegments(radius, segments);
  // Centre column and the two side columns, then one quarter disc per corner.
  DrawRectangleRec(Rectangle{rec.x + radius, rec.y, rec.width - 2.0f * radius, rec.height}, c);
  DrawRectangleRec(Rectangle{rec.x, rec.y + radius, radius, rec.height - 2.0f * radius}, c);
  DrawRectangleRec(Rectangle{rec.x + rec.width - radius, rec.y + radius, radius, rec.height - 2.0f * radius}, c);
  const std::array<Vector2, 4> centers = cornerCenters(rec, radius);
  const Vector2* directions = cornerDirections(segments);
  for (size_t i = 0; i < 4; ++i) {
    sector(centers[i], radius, directions + i * (static_cast<size_t>(segments) + 1), segments, c);
  }
}

// The band lies outside the rectangle: its inner edge follows the filled shape of
// DrawRectangleRounded with the same arguments.
void DrawRectangleRoundedLinesEx(Rectangle rec, float roundness, int segments, float lineThick, Color c) {
  if (lineThick < 0.0f) lineThick = 0.0f;
  if (roundness <= 0.0f) {
    DrawRectangleLinesEx(
        Rectangle{rec.x - lineThick, rec.y - lineThick, rec.width + 2.0f * lineThick, rec.height + 2.0f * lineThick},
        lineThick, c);
    return;
  }
  const float radius = roundedRadius(rec, roundness);
  if (radius <= 0.0f) return;
  segments = cornerSegments(radius, segments);
  const float outer = radius + lineThick;
  const std::array<Vector2, 4> centers = cornerCenters(rec, radius);
  const Vector2* directions = cornerDirections(segments);
  for (size_t i = 0; i < 4; ++i) {
    band(centers[i], radius, outer, directions + i * (static_cast<size_t>(segments) + 1), segments, c);
  }
  // Straight sides between the corners.
  DrawRectangleRec(Rectangle{rec.x + radius, rec.y - lineThick, rec.width - 2.0f * radius, lineThick}, c);
  DrawRectangleRec(Rectangle{rec.x + radius, rec.y + rec.height, rec.width - 2.0f * radius, lineThick}, c);
  DrawRectangleRec(Rectangle{rec.x - lineThick, rec.y + radius, lineThick, rec.height - 2.0f * radius}, c);
  DrawRectangleRec(Rectangle{rec.x + rec.width, rec.y + radius, lineThick, rec.height - 2.0f * radius}, c);
}

void DrawCircleV(Vector2 center, float radius, Color color) { sector(center, radius, 0.0f, 360.0f, 36, color); }

void DrawCircleLinesV(Vector2 center, float radius, Color c) {
  rlSetTexture(0);
  rlBegin(RL_LINES);
  color(c);
  for (int i = 0; i < 360; i += 10) {
    const Vector2 a = onCircle(center, radius, static_cast<float>(i));
    const Vector2 b = onCircle(center, radius, static_cast<float>(i + 10));
    rlVertex2f(a.x, a.y);
    rlVertex2f(b.x, b.y);
  }
  rlEnd();
}

void DrawRing(Vector2 center, float innerRadius, float outerRadius, float startAngle, float endAngle, int segments,
              Color color) {
  if (startAngle == endAngle) return;
  if (innerRadius > outerRadius) std::swap(innerRadius, outerRadius);
  if (outerRadius <= 0.0f) outerRadius = 0.1f;
  if (endAngle < startAngle) std::swap(startAngle, endAngle);
  segments = autoSegments(outerRadius, endAngle - startAngle, segments);
  if (innerRadius <= 0.0f) {
    sector(center, outerRadius, startAngle, endAngle, segments, color);
    return;
  }
  band(center, innerRadius, outerRadius, startAngle, endAngle, segments, color);
}

void DrawPoly(Vector2 center, int sides, float radius, float rotation, Color c) {
  sector(center, radius, rotation, rotation + 360.0f, std::max(sides, 3), c);
}

void DrawLineEx(Vector2 startPos, Vector2 endPos, float thick, Color c) {
  const float dx = endPos.x - startPos.x;
  const float dy = endPos.y - startPos.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0.0f || thick <= 0.0f) return;
  const float scale = thick / (2.0f * length);
  const Vector2 offset{-scale * dy, scale * dx};
  rlSetTexture(0);
  rlBegin(RL_QUADS);
  color(c);
  rlVertex2f(startPos.x - offset.x, startPos.y - offset.y);
  rlVertex2f(startPos.x + offset.x, startPos.y + offset.y);
  rlVertex2f(endPos.x + offset.x, endPos.y + offset.y);
  rlVertex2f(endPos.x - offset.x, endPos.y - offset.y);
  rlEnd();
}

void DrawTriangle(Vector2 v1, Vector2 v2, Vector2 v3, Color c) {
  rlSetTexture(0);
  rlBegin(RL_TRIANGLES);
  color(c);
  triangle(v1, v2, v3);
  rlEnd();
}

}  // extern "C"
