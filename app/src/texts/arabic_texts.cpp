// The Arabic preview: the texts a person meets first (start-up, the top
// menus and main ribbon tabs, the main panels, the common buttons, the
// preferences' language choice and the import report and busy texts).
// Everything else falls back to English.

#include "interface_text_tables.h"

namespace brisle::editor {

namespace {

constexpr InterfaceText ARABIC_TEXTS[] = {
    {"app.loading", "جارٍ التحميل…"},
    {"app.loadingEngine", "جارٍ تشغيل محرك التنضيد…"},
    {"app.loadingFonts", "جارٍ تحميل الخطوط ({done}/{total})…"},
    {"app.loadingPlugins", "جارٍ تحميل الإضافات…"},
    {"app.ready", "جاهز"},

    {"menu.file", "ملف"},
    {"menu.edit", "تحرير"},
    {"menu.view", "عرض"},
    {"menu.insert", "إدراج"},
    {"menu.format", "تنسيق"},
    {"menu.arrange", "ترتيب"},
    {"menu.page", "صفحة"},
    {"menu.tools", "أدوات"},
    {"menu.help", "تعليمات"},

    {"tab.file", "ملف"},
    {"tab.home", "الرئيسية"},
    {"tab.insert", "إدراج"},
    {"tab.pageDesign", "تصميم الصفحة"},
    {"tab.arrange", "ترتيب"},
    {"tab.view", "عرض"},

    {"panel.pages", "الصفحات"},
    {"panel.format", "التنسيق"},
    {"panel.styles", "الأنماط"},
    {"panel.swatches", "عينات الألوان"},
    {"panel.noSelection", "لا يوجد تحديد"},

    {"status.page", "الصفحة {n} من {m}"},

    {"ui.ok", "موافق"},
    {"ui.cancel", "إلغاء"},

    {"dlg.prefs.title", "التفضيلات"},
    {"dlg.prefs.language", "لغة الواجهة"},

    {"prop.altText", "النص البديل"},

    {"dlg.importReport.title", "تقرير الاستيراد"},
    {"dlg.importReport.dropped", "لم يُستورد"},
    {"dlg.importReport.approx", "تقريبي"},
    {"dlg.importReport.info", "ملاحظات"},
    {"dlg.importReport.copy", "نسخ التقرير"},

    {"busy.importing", "جارٍ استيراد “{name}”…"},
    {"busy.layout", "جارٍ تنضيد “{name}”…"},
    {"busy.cancel", "إلغاء"},
    {"toast.importCancelled", "أُلغي استيراد “{name}”."},
};

}  // namespace

std::span<const InterfaceText> arabicTexts() {
  return ARABIC_TEXTS;
}

}  // namespace brisle::editor
