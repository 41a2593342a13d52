/* Control ids of the MAKEINDEX progress dialog. */
#ifndef YRDIC_RESOURCE_H
#define YRDIC_RESOURCE_H

#define IDC_PROGRESS 100
#define IDC_DICTPATH 200
#define IDC_DICTTYPE 300

#endif
