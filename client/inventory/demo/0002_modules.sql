-- The other material bill windows in the material menu, with the rights the
-- demo's warehouse keepers have on the first ones: everything in the
-- warehouse group, browsing in production; the users get their group's.
INSERT INTO TSysModule (ModuleID, ModuleName, ModuleType, UnitName) VALUES
  (307, '采购退货', '0', 'TMtrPurchaseReturnForm'),
  (308, '仓库调拨', '0', 'TMtrTransferForm'),
  (309, '生产退料', '0', 'TMtrManufReturnForm'),
  (310, '库存调整', '0', 'TMtrAdjustForm'),
  (311, '库存转换', '0', 'TMtrConvertForm'),
  (312, '外协发料', '0', 'TMtrSendOutForm'),
  (313, '外协退料', '0', 'TMtrSendOutReturnForm');
INSERT INTO TSysMenu (MenuCode, MenuCaption, ModuleID, ParentMenuCode, Stopped, MenuCaption1)
SELECT CAST(ModuleID AS VARCHAR(50)), ModuleName, ModuleID, '3', 0, CAST(ModuleID AS VARCHAR(50)) || ' ' || ModuleName
FROM TSysModule WHERE ModuleID BETWEEN 307 AND 313;
INSERT INTO TUserGroupPurview (GroupName, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT g.GroupName, CAST(m.ModuleID AS VARCHAR(50)), 1,
  CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END, CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END,
  CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END, CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END,
  CASE WHEN g.GroupName = '仓库' THEN 1 ELSE 0 END
FROM TUserGroup g CROSS JOIN TSysModule m WHERE g.GroupName IN ('仓库', '生产') AND m.ModuleID BETWEEN 307 AND 313;
INSERT INTO TSysUserPurview (UserCode, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck)
SELECT u.UserCode, g.ModuleID, g.PurviewBrow, g.PurviewAddNew, g.PurviewDel, g.PurviewAlter, g.PurviewPrint, g.PurviewCheck
FROM TSysUser u JOIN TUserGroupPurview g ON u.UserGroup = g.GroupName || '@'
WHERE g.ModuleID IN ('307', '308', '309', '310', '311', '312', '313');
