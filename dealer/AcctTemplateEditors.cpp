/*
 * Keeps one editor registry, built on first call and shared afterwards.
 */
#include "dealer/AcctTemplateEditors.h"

AcctTemplateEditors& TemplateEditors()
{
    static AcctTemplateEditors editors;
    return editors;
}
