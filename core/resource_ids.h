#ifndef GLAVEN_CORE_RESOURCE_IDS_H
#define GLAVEN_CORE_RESOURCE_IDS_H
// The numbers of GlavenSetup's resources, dialog templates, controls and strings, named once for
// the Win32 face (its .rc files and code), the wx face and the resource list. Plain #defines only:
// windres reads this file too, so it holds nothing a resource compiler cannot parse.

// Dialog templates.
#define IDD_ABOUTBOX 100          // About box of the builder: "About ZentorSetup"
#define IDD_BUILDER_DIALOG 102    // the package builder: "Glaven Setup"
#define IDD_LICENSE_PAGE 130      // wizard page: the license agreement
#define IDD_SETUP_DIALOG 132      // the wizard frame: "Vorantis - Glaven Setup"
#define IDD_SUMMARY_PAGE 455      // wizard page: the setup summary
#define IDD_PROGRESS_PAGE 456     // wizard page: the setup progress

// Icons and data resources.
#define IDR_MAINFRAME 473         // the program icon (window icons, About box, header strip)
#define IDR_LICENSE_TEXT 474      // type "TXT": the agreement of this edition, 8-bit text
#define IDR_LICENSE_TEXT_SITE 135 // type "TXT": the agreement of the other edition (not shown)
#define IDR_PRESETUP_PROGRAM 32782 // type "AVPAGE": the GlavenPreSetup program file

// String table.
#define IDS_ABOUTBOX 101          // "&About Glaven Setup..."
// The pages' header subtitles are the page models' texts, which both faces show.

// System-menu command of the About item (commands 16 to 31 open the About box).
#define IDM_ABOUTBOX 16

// Wizard frame (template 132). Cancel is the standard IDCANCEL (2).
#define IDC_WIZARD_CANCEL 2
#define IDC_BACK 3
#define IDC_NEXT 4
#define IDC_PAGE_AREA 1007
#define IDC_HEADER 1008
#define IDC_SKIP 1018

// License page (template 130).
#define IDC_LICENSE_TEXT 1004
#define IDC_ACCEPT 1005
#define IDC_DECLINE 1006

// Summary page (template 455).
#define IDC_OPERATIONS 1038

// Progress page (template 456).
#define IDC_PROGRESS_EVENTS 1037

// Builder dialog (template 102). OK and Cancel are the standard IDOK (1) and IDCANCEL (2).
#define IDC_BUILDER_OK 1
#define IDC_BUILDER_CANCEL 2
#define IDC_BUILD 1000
#define IDC_CHOOSE_FOLDER 1001
#define IDC_CHOOSE_SOURCE 1002
#define IDC_SIGN_EXE 1003
#define IDC_CONFIG_FOLDER 1039
#define IDC_SOURCE_EXE 1040
#define IDC_BUILDER_EVENTS 1041

// GlavenPreSetup, a program of its own (its numbers may meet GlavenSetup's).
#define IDD_PRESETUP_ABOUTBOX 100    // About box: "About GlavenPreSetup"
#define IDS_PRESETUP_ABOUTBOX 101    // "&About GlavenPreSetup..." (system-menu command IDM_ABOUTBOX)
#define IDD_PRESETUP_DIALOG 102      // the notice: "PreSetup", the browser over its client area
#define IDR_PRESETUP_START_PAGE 104  // HTML: the pre-installation anti-virus page
#define IDR_PRESETUP_ICON 128        // the notice's icon (window icons, About box)
#define IDR_PRESETUP_NOTICE_PAGE 129 // HTML: the pre-installation notice (offline fallback)
#define IDD_PRESETUP_NATIVE 131      // the notice without a browser: page 129 as a plain dialog
#define IDC_NOTICE_HEADING 1000      // its heading
#define IDC_NOTICE_TEXT 1001         // its paragraphs
#define IDC_NOTICE_CONTINUE 1        // IDOK: "Continue with the Installation >>"

#endif  // GLAVEN_CORE_RESOURCE_IDS_H
