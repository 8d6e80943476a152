/* Resource numbers shared by grplink.rc and the code; kept to plain defines so the
   resource compiler can read this file too. */
#ifndef GRPLINK_RESOURCE_IDS_H
#define GRPLINK_RESOURCE_IDS_H

#define IDS_GROUP_CREATED 10    /* closing text when Program Manager took every command */
#define IDS_GROUP_INCOMPLETE 11 /* closing text when it refused part of the group */
#define IDS_CAPTION 12          /* caption of the closing box */

#endif
