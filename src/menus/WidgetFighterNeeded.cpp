/*
 * Puts the translated name of the fighter whose id is the first data field into the dialog's
 * message; a negative id or one past the fighter table shows "-" instead.
 */
#include "menus/WidgetFighterNeeded.h"

#include "database/CommonDB.h"
#include "database/GameDic.h"
#include "menus/MenuParts.h"

void WidgetFighterNeeded::SetData(const std::string& serializedData) {
    MenuWidget::SetData(serializedData);
    const int id = MenuParts::ToInt(Field(0), -1);
    const std::string name = id >= 0 && id < int(CommonDB::Fighters.size()) ? GameDic::db(CommonDB::Fighters[id].Name)
                                                                            : "-";
    MenuParts::SetText(gameObject(), "lblMessage", GameDic::Format(GameDic::tr(Dic::fighter_needed), {name}));
}
