// Images as the shapes of stack windows: the screen asks the image layer for the pixels of a
// stack's window-shape image, and a change of an image's picture reshapes the windows it shapes.
#pragma once

class XoImage;

// Makes the images the source of window shapes (every image made sets it: a shape needs one).
void XoImageProvideWindowShapes();
// The image's picture changed, or it was deleted: the open windows shaped by an image of its id
// take their shape again (a window whose image is gone becomes an ordinary rectangle).
void XoImageWindowShapeChanged(XoImage* image);
