#pragma once
// The removal dialog's pictures, drawn by the program: the picture beside the categories
// and the two markers (the current pass's arrow, a finished pass's check), as indices of
// the standard 16-colour palette, drawn at 96 DPI and enlarged to any size. No Windows calls.

#include <cstdint>

// The sizes at 96 DPI, in pixels.
constexpr int kArtPictureWidth = 123, kArtPictureHeight = 262, kArtMarkerSize = 16;
// The palette entries that take the system's 3-D face and shadow colours.
constexpr uint8_t kArtLightGrey = 7, kArtDarkGrey = 8;

// A computer on a dark-blue starry sky above a sheet of text that dissolves into dots
// fading into black, in a sunken frame on a light-grey border: kArtPictureWidth x
// kArtPictureHeight indices, rows from the top.
void DrawArtPicture(uint8_t* pixels);
// A blue check mark (done) or a blue triangle pointing right, with a dark-grey shadow on
// light grey: kArtMarkerSize x kArtMarkerSize indices, rows from the top.
void DrawArtMarker(bool done, uint8_t* pixels);
// Puts a picture of fromWidth x fromHeight pixels onto width x height pixels whose rows
// lie stride bytes apart: the source pixel (x, y) covers the pixels from x * width /
// fromWidth up to (x + 1) * width / fromWidth and the same for y, so edges stay hard and
// only the source's colours appear. The same size copies it unchanged.
void EnlargeArt(const uint8_t* from, int fromWidth, int fromHeight, uint8_t* to, int width,
                int height, int stride);
