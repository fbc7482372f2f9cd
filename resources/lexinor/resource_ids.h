// Ids shared by lexinor.rc and the window code. Plain #defines: the resource compiler reads
// this file too.
#pragma once

#define IDD_ABOUT 103
#define IDI_LEXINOR 107
#define IDI_LEXINOR_SMALL 108
#define IDR_MAINMENU 109
#define IDD_FIND 208

#define IDM_ABOUT 104
#define IDM_EXIT 105
#define IDM_SAVE 201
#define IDM_UPDATE 204
#define IDM_POLISH 205
#define IDM_ENGLISH 206
#define IDM_OPEN 32772
#define IDM_SAVE_TO_FILE 32773
#define IDM_LOAD_FROM_FILE 32774
#define IDM_FIND 32775

#define IDC_APPLY 200
#define IDC_FIND_BUTTON 202
#define IDC_FIND_QUERY 209
#define IDC_FIND_RESULTS 210
