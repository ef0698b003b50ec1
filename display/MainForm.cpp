// The display window (stub until the implementation lands).
#include "display/MainForm.h"

#include "startup/Saver.h"

namespace display {

MainForm::MainForm(startup::Saver& saver)
    : File1(*this, "File1", saver.Machine().Files, PicturePattern, saver.Platform().CurrentDirectory()),
      PlayList(*this, "PlayList"),
      MP3Playlist(*this, "MP3Playlist"),
      Timer1(*this, "Timer1"),
      HostCheck(*this, "HostCheck"),
      Label1(*this, "Label1"),
      Image1(*this, "Image1", saver.Machine().Pictures),
      MediaPlayer1(saver.Machine().Music),
      saver_(saver) {}

MainForm::~MainForm() = default;

void MainForm::Form_Load() {}
bool MainForm::Form_QueryUnload(toolkit::CloseReason) { return false; }
void MainForm::Form_Unload() {}
void MainForm::Form_KeyPress(int) {}
void MainForm::Form_MouseUp(int) {}
void MainForm::Form_MouseMove() {}
void MainForm::Timer1_Timer() {}
void MainForm::File1_Click() {}
void MainForm::HostCheck_Timer() {}
void MainForm::NextFile() {}
bool MainForm::OpenPictureDirectory() { return false; }
void MainForm::ShowPicture(const std::string&) {}
void MainForm::FitToScreen() {}
void MainForm::CenterPic() {}
void MainForm::NextSong(int, int) {}
void MainForm::EndShow() {}
bool MainForm::StartNextSong(bool) { return false; }
void MainForm::LoadFallback() {}
int MainForm::NextIndex(const toolkit::ListBox&) { return 0; }

}  // namespace display
