// GPU textures and their drawing.
#include "platform_internal.h"
#include "rlgl.h"

#include <epoxy/gl.h>

#include <cmath>

using namespace quorvantile::platform;

extern "C" {

// Accepts only uncompressed RGBA8 images with data and positive size, and only while the window is
// ready. Any failure returns a zeroed texture whose id is 0. On success it uploads one mip level
// with nearest filtering and repeat wrapping.
Texture2D LoadTextureFromImage(Image image) {
  Texture2D texture{};
  if (!IsWindowReady() || image.data == nullptr || image.width <= 0 || image.height <= 0 ||
      image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) {
    // Only a wrong format is logged; missing data, a bad size or a closed window fail without a
    // message.
    if (image.data != nullptr && image.format != PIXELFORMAT_UNCOMPRESSED_R8G8B8A8) {
      TraceLog(LOG_WARNING, "TEXTURE: unsupported pixel format %d", image.format);
    }
    return texture;
  }
  renderFlush();  // the batch may still reference the currently bound texture unit state
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.data);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Unbinding keeps later GL texture calls from changing this texture.
  glBindTexture(GL_TEXTURE_2D, 0);
  texture.id = id;
  texture.width = image.width;
  texture.height = image.height;
  texture.mipmaps = 1;
  texture.format = PIXELFORMAT_UNCOMPRESSED_R8G8B8A8;
  return texture;
}

// The image is freed whether or not the upload worked; an id of 0 in the result means failure.
Texture2D LoadTexture(const char* fileName) {
  Image image = LoadImage(fileName);
  Texture2D texture = LoadTextureFromImage(image);
  UnloadImage(image);
  if (texture.id != 0) {
    TraceLog(LOG_INFO, "TEXTURE: [ID %u] loaded %s (%dx%d)", texture.id, fileName, texture.width, texture.height);
  } else {
    TraceLog(LOG_WARNING, "TEXTURE: failed to load %s", fileName != nullptr ? fileName : "(null)");
  }
  return texture;
}

// All five fields must be positive, so the zeroed texture from a failed load is invalid.
bool IsTextureValid(Texture2D texture) {
  return texture.id > 0 && texture.width > 0 && texture.height > 0 && texture.format > 0 && texture.mipmaps > 0;
}

// Does nothing for id 0 or once the window is gone. The texture is taken by value, so the caller's
// copy keeps its now-deleted id.
void UnloadTexture(Texture2D texture) {
  if (texture.id == 0 || !IsWindowReady()) return;
  renderFlush();  // queued draws may still sample it
  GLuint id = texture.id;
  glDeleteTextures(1, &id);
}

// Draws the source rectangle of a texture into the destination rectangle, rotated by `rotation`
// degrees about `origin` (relative to the destination's top-left corner). A negative source
// width or height flips the picture.
void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation, Color tint) {
  // A texture that failed to load draws nothing.
  if (texture.id == 0) return;
  const float width = static_cast<float>(texture.width);
  const float height = static_cast<float>(texture.height);
  bool flip_x = false;
  if (source.width < 0.0f) {
    flip_x = true;
    source.width *= -1.0f;
  }
  // The height stays negative, which swaps v0 and v1 below: for y 0 and height -16, y becomes 16,
  // so v0 is 16/H and v1 is 0.
  if (source.height < 0.0f) source.y -= source.height;
  // The destination's sign is dropped, so only the source can flip the picture.
  if (dest.width < 0.0f) dest.width *= -1.0f;
  if (dest.height < 0.0f) dest.height *= -1.0f;

  Vector2 tl, tr, bl, br;
  if (rotation == 0.0f) {
    const float x = dest.x - origin.x;
    const float y = dest.y - origin.y;
    tl = {x, y};
    tr = {x + dest.width, y};
    bl = {x, y + dest.height};
    br = {x + dest.width, y + dest.height};
  } else {
    const float s = std::sin(rotation * DEG2RAD);
    const float c = std::cos(rotation * DEG2RAD);
    const float dx = -origin.x;
    const float dy = -origin.y;
    // Turns an offset from dest's corner about that corner, so the origin point lands on (dest.x,
    // dest.y).
    auto at = [&](float ox, float oy) { return Vector2{dest.x + ox * c - oy * s, dest.y + ox * s + oy * c}; };
    tl = at(dx, dy);
    tr = at(dx + dest.width, dy);
    bl = at(dx, dy + dest.height);
    br = at(dx + dest.width, dy + dest.height);
  }
  // Texture coordinates are the source rectangle divided by the texture's pixel size.
  const float u0 = (flip_x ? source.x + source.width : source.x) / width;
  const float u1 = (flip_x ? source.x : source.x + source.width) / width;
  const float v0 = source.y / height;
  const float v1 = (source.y + source.height) / height;

  rlSetTexture(texture.id);
  rlBegin(RL_QUADS);
  rlColor4ub(tint.r, tint.g, tint.b, tint.a);
  rlTexCoord2f(u0, v0);
  rlVertex2f(tl.x, tl.y);
  rlTexCoord2f(u0, v1);
  rlVertex2f(bl.x, bl.y);
  rlTexCoord2f(u1, v1);
  rlVertex2f(br.x, br.y);
  rlTexCoord2f(u1, v0);
  rlVertex2f(tr.x, tr.y);
  rlEnd();
  // Later untextured vertices in the batch must not sample this texture.
  rlSetTexture(0);
}

}  // extern "C"
