// The document commands: new, save, save as, load, naming, exit, about, and closing.

#include "karv/view.h"

bool View::SaveTo(const QString&)
{
    return false;
}

bool View::LoadFrom(const QString&)
{
    return false;
}

bool View::askToSave()
{
    return true;
}

bool View::Form_Unload()
{
    return true;
}

void View::mNew_Click() {}

void View::mSave_Click() {}

void View::mSaveAs_Click() {}

void View::mLoad_Click() {}

void View::mNaming_Click() {}

void View::mExit_Click() {}

void View::mAbout_Click() {}
