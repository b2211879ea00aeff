#pragma once
// The program speaks Russian whatever the desktop's language: Qt's own Russian catalogue for
// the standard buttons and dialogs, the few of their texts that catalogue lacks, and the
// Russian locale for the texts Qt builds from the locale (file type names in the file dialog).

class QCoreApplication;

// Installs the translations into the application; call once, before the main window exists.
void speakRussian(QCoreApplication& app);
