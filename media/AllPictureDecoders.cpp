// The decoders of every format media/ builds in, registered apart from the dispatch so
// that a program that shows JPEG alone (PictureDecoders::JpegOnly) links none of them.
#include "media/PictureDecoders.h"

#include "media/BmpDecoder.h"
#include "media/GifDecoder.h"
#include "media/HeifDecoder.h"
#include "media/PngDecoder.h"
#include "media/WebPDecoder.h"

namespace media {

PictureDecoders::PictureDecoders() {
    Register(PictureFormat::Jpeg, JpegPictureDecoder());
    Register(PictureFormat::Gif, {nullptr, DecodeGif});
    Register(PictureFormat::Bmp, {nullptr, DecodeBmp});
    Register(PictureFormat::Png, {CheckPngSize, DecodePng, true});
    Register(PictureFormat::WebP, {ReadWebPSize, DecodeWebP, true});
    // One decoder for both: the brands only name the codec, which libheif finds itself.
    Register(PictureFormat::Heif, {ReadHeifSize, DecodeHeif, true});
    Register(PictureFormat::Avif, {ReadHeifSize, DecodeHeif, true});
}

}  // namespace media
