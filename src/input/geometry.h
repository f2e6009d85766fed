#pragma once
// 2D hit tests and distances in logical 800x600 units, shared by the screens.

struct IntPoint {
    int x = 0;
    int y = 0;
};

struct FloatPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// A rectangle whose edges lie outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// 1 when left < x < right and top < y < bottom, else 0.
int PointInRect(const IntPoint& point, const Rect& rect);
// 1 when the point is inside the triangle (three points) or on an edge or vertex, whichever way the
// triangle is wound; a degenerate triangle holds the points on its line.
int PointInTriangleF(const FloatPoint& point, const FloatPoint triangle[3]);
int PointInTriangle(const IntPoint& point, const IntPoint triangle[3]);
// The distance to the line through a and b while the point projects onto the segment; otherwise
// the smaller of the distance to a and the distance to b plus 1.
float DistancePointToSegment(const FloatPoint& point, const FloatPoint& a, const FloatPoint& b);
// 0 strictly inside the axis-aligned quad (top-left, top-right, bottom-right, bottom-left), else
// the smallest distance to its four edges.
float DistancePointToQuad(const FloatPoint& point, const FloatPoint quad[4]);
// Rounds each coordinate to the precision of a value offset by the screen centre (400, 300), in
// single precision, before corner points go to the sprite drawer.
void AdjustScreenPoints(FloatPoint* points, int count);
