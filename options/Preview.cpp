// The picture preview and the song test: a picture chosen in File1 or File2 is shown in
// the preview box by the fit and centre rules, a song chosen in File3 is named in Label2
// and played by the window's own player on a click on Label3, which stops it again. The
// picture's header is read off the window thread, and the picture fitted when it comes.
#include "options/Options.h"

#include "toolkit/FileSystem.h"
#include "toolkit/Fitting.h"

namespace options {

void Options::PreviewPicture(const std::string& dir, const std::string& name) {
    // Stretching off, so that the load gives the picture's own size.
    Image1.SetVisible(false);
    Image1.SetStretch(false);
    if (!Image1.LoadPicture(toolkit::JoinPath(dir, name))) return;
    if (!Image1.SizePending()) FitPreview();  // else once its header has been read
}

void Options::FitPreview() {
    // The box is read now; Image1's position is relative to Frame2, which clips it.
    toolkit::FitPicture(Frame2.Width(), Frame2.Height(), Image1);
    toolkit::CenterPicture(Frame2.Width(), Frame2.Height(), Image1);
    Image1.SetVisible(true);
}

void Options::PreviewSelected(const toolkit::FileListBox& list) {
    const int index = list.ListIndex();
    if (index < 0) return;
    PreviewPicture(list.Path(), list.Text());
    // Stepping down the list is the likeliest next choice: it may be decoded meanwhile.
    const std::string next = index + 1 < list.ListCount() ? toolkit::JoinPath(list.Path(), list.List(index + 1))
                                                          : std::string();
    Image1.SetNextPicture(next, Frame2.Width(), Frame2.Height());
}

void Options::File1_Click() { PreviewSelected(File1); }

void Options::File2_Click() { PreviewSelected(File2); }

void Options::File3_Click() {
    if (File3.ListIndex() >= 0) Label2.SetCaption(File3.Text());
}

// Pressed while a song plays, the player stops it; otherwise it plays the song named.
// Neither the song nor the file is checked: a path the player cannot open plays nothing.
void Options::Label3_Click() {
    if (MediaPlayer1.Playing()) {
        MediaPlayer1.Stop();
        return;
    }
    MediaPlayer1.SetFileName(toolkit::JoinPath(File3.Path(), Label2.Caption()));
    MediaPlayer1.Play();
}

// The face lies inside Label3's area: pressing it, with the mouse or from the keyboard,
// is the same song test.
void Options::MediaPlayer1_Click() { Label3_Click(); }

}  // namespace options
