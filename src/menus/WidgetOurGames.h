#pragma once
// Other games (popup OurGames): one game of CommonDB::OurGames at a time,
// Left and Right cycling. An empty list shows nothing and closes. Install
// opens the game's store link (only a safe one); once the game is installed
// its prize is paid once: its tag (the application id) is set before the gold.
// The picture is our card until the game's own (its ImagePath from the
// server's files) has arrived and decoded; one that fails keeps the card, and
// an answer for a game no longer shown is ignored. Decoded pictures are kept
// for the run, and a fetched one that decodes is kept in a cache file (its
// name with ".dat" for the picture's extension) so it is never fetched again;
// a cache file that does not decode is deleted and the picture fetched anew.
#include "menus/MenuWidget.h"

class WidgetOurGames : public MenuWidget {
public:
    int itemIndex = 0;

    void OnCreate() override;
    void SetData(const std::string& serializedData) override;
    void UpdateGUIInfo() override;
    void Right_Clicked();
    void Left_Clicked();
    void btnInstall_Clicked();
    void texMain_Clicked();
    // The server file for an ImagePath: a base name of [A-Za-z0-9._-] (".jpg"
    // added when it names no picture type); "" for anything else.
    static std::string PictureFile(const std::string& imagePath);
    // The cache file of a picture file: "promo.jpg" -> "promo.dat".
    static std::string CacheFile(const std::string& pictureFile);
    // Forgets the pictures decoded this run (as a new run does; the cache files stay).
    static void ForgetPictures();
    // Where the shown picture came from: "card", "loading" or "game".
    const std::string& PictureState() const { return pictureState_; }

private:
    void ShowInstallState(bool installed);
    void ShowPicture();
    std::string pictureState_ = "card";
};
