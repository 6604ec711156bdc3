// A small wxWidgets program for the language server benchmark: a frame
// with a text editor, a list, a status bar and a few dialogs.
#include <wx/wx.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

// Child windows belong to their wxWidgets parents, which delete them, so the pointers kept here
// are for access only and the class needs no destructor.
class EditorFrame : public wxFrame {
public:
  EditorFrame(const wxString& title);

  void OnOpen(wxCommandEvent& event);
  void OnSave(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void OnSelect(wxListEvent& event);
  void UpdateStatus();

private:
  wxTextCtrl* fText;
  wxListCtrl* fList;
  wxNotebook* fBook;
  wxSplitterWindow* fSplitter;
  wxString fPath;
  int fChanges;
};

class EditorApp : public wxApp {
public:
  bool OnInit();
};

// Builds the menu, the window tree, the status bar and the bindings in that order. UpdateStatus
// comes last because it uses both fText and the status bar.
EditorFrame::EditorFrame(const wxString& title)
  : wxFrame(NULL, wxID_ANY, title, wxDefaultPosition, wxSize(800, 600)), fChanges(0)
{
  wxMenu* file = new wxMenu;
  file->Append(wxID_OPEN, "&Open...\tCtrl-O");
  file->Append(wxID_SAVE, "&Save\tCtrl-S");
  file->AppendSeparator();
  file->Append(wxID_EXIT, "&Quit");
  wxMenuBar* bar = new wxMenuBar;
  bar->Append(file, "&File");
  SetMenuBar(bar);

  // The list and the notebook are created as children of the splitter because SplitVertically
  // accepts only its own children. The text control is likewise a child of the notebook that shows
  // it as a page.
  fSplitter = new wxSplitterWindow(this, wxID_ANY);
  fList = new wxListCtrl(fSplitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
  fList->InsertColumn(0, "Name");
  fList->SetColumnWidth(0, 200);
  fBook = new wxNotebook(fSplitter, wxID_ANY);
  fText = new wxTextCtrl(fBook, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  fBook->AddPage(fText, "Text");
  // The sash sits 220 pixels from the left, which leaves the 200-pixel name column some room to
  // spare.
  fSplitter->SplitVertically(fList, fBook, 220);

  // Field 0 holds the change count and field 1 the message from OnSave.
  CreateStatusBar(2);
  Bind(wxEVT_MENU, &EditorFrame::OnOpen, this, wxID_OPEN);
  Bind(wxEVT_MENU, &EditorFrame::OnSave, this, wxID_SAVE);
  Bind(wxEVT_MENU, &EditorFrame::OnQuit, this, wxID_EXIT);
  UpdateStatus();
}

void EditorFrame::OnOpen(wxCommandEvent& event)
{
  wxFileDialog* dialog = new wxFileDialog(this, "Open a file", "", "", "*.*", wxFD_OPEN);
  if (dialog->ShowModal() == wxID_OK) {
    fPath = dialog->GetPath();
    fText->LoadFile(fPath);
    // The item count is the index one past the last row, so the name is appended: with two rows it
    // goes in at 2. Opening the same file twice adds two rows.
    fList->InsertItem(fList->GetItemCount(), dialog->GetFilename());
    fChanges = 0;
  }
  // Reached after a cancel too, so the dialog is destroyed on both paths.
  dialog->Destroy();
  UpdateStatus();
}

void EditorFrame::OnSave(wxCommandEvent& event)
{
  if (fPath.IsEmpty())
    return;
  fText->SaveFile(fPath);
  fChanges = 0;
  wxStatusBar* status = GetStatusBar();
  status->SetStatusText("Saved", 1);
}

void EditorFrame::OnQuit(wxCommandEvent& event)
{
  // The splitter's parent is this frame, so this closes the editor itself. Passing true means that
  // a close handler cannot veto it.
  wxWindow* top = fSplitter->GetParent();
  top->Close(true);
}

void EditorFrame::OnSelect(wxListEvent& event)
{
  long index = event.GetIndex();
  wxString name = fList->GetItemText(index);
  fText->SetValue(name);
  fText->SetInsertionPointEnd();
  fBook->SetSelection(0);
}

// Needs the status bar and fText to exist. It also moves the keyboard focus to the text, so every
// caller does so as well.
void EditorFrame::UpdateStatus()
{
  wxStatusBar* status = GetStatusBar();
  wxString text = wxString::Format("%d changes", fChanges);
  status->SetStatusText(text, 0);
  fText->SetFocus();
}

bool EditorApp::OnInit()
{
  // The frame is on the heap because wxWidgets destroys top-level windows itself after they close.
  // Returning true below lets the event loop start.
  EditorFrame* frame = new EditorFrame("Editor");
  frame->Show(true);
  frame->Centre();
  frame->Raise();
  return true;
}

wxIMPLEMENT_APP(EditorApp);
