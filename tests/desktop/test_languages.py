"""The program takes its language from the environment when it starts: the settings dialog
that the menu opens, on a real X desktop, under the environments users have."""

import unittest

import harness
from harness import clock_ini

RUSSIAN = "Настройки"

# The environment the program starts in, and the title its settings dialog then carries.
CASES = [
    ({"LANG": "en_US.UTF-8"}, "Settings"),
    ({"LANG": "de_DE.UTF-8"}, "Einstellungen"),
    ({"LANG": "C"}, RUSSIAN),
    ({"LANG": "ru_RU.UTF-8"}, RUSSIAN),
    ({"LANG": "hu_HU.UTF-8", "LANGUAGE": "hu:de"}, "Einstellungen"),
    ({"LANG": "de_DE.UTF-8", "LANGUAGE": "ru:de"}, RUSSIAN),
    ({"LANG": "ru_RU.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}, "Settings"),
    ({"LANG": "de_DE.UTF-8", "LC_ALL": "C"}, RUSSIAN),
    ({"LANG": "C", "LANGUAGE": "de"}, RUSSIAN),
    ({"LANG": "fr_FR.UTF-8"}, "Paramètres"),
    ({"LANG": "es_ES.UTF-8"}, "Ajustes"),
    ({"LANG": "it_IT.UTF-8"}, "Impostazioni"),
    ({"LANG": "pt_BR.UTF-8"}, "Configurações"),
    ({"LANG": "pl_PL.UTF-8"}, "Ustawienia"),
    ({"LANG": "uk_UA.UTF-8"}, "Налаштування"),
    ({"LANG": "nl_NL.UTF-8"}, "Instellingen"),
    ({"LANG": "cs_CZ.UTF-8"}, "Nastavení"),
    ({"LANG": "ja_JP.UTF-8"}, "設定"),
    ({"LANG": "zh_CN.UTF-8"}, "设置"),
    ({"LANG": "hu_HU.UTF-8"}, RUSSIAN),
    ({"LANG": "hu_HU.UTF-8", "LANGUAGE": "hu:fr"}, "Paramètres"),
]


class LanguageTest(harness.DesktopTestCase):
    def start_in(self, language_env):
        clock = self.keep_stopped(harness.Velmora(self.desktop, clock_ini(left=60, top=60)))
        env = self.desktop.env
        env.update(language_env)
        clock.environment = lambda: env
        return clock.start()

    def test_the_settings_dialog_speaks_the_language_of_the_environment(self):
        for language_env, title in CASES:
            with self.subTest(env=language_env):
                clock = self.start_in(language_env)
                clock.choose_from_menu(1)
                dialog = clock.wait_window(lambda w: w.geometry[2:] == harness.SETTINGS_SIZE and
                                           not w.override_redirect, what="the settings dialog")
                self.assertEqual(dialog.title, title)
                clock.stop()


if __name__ == "__main__":
    unittest.main()
