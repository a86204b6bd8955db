-- Office staff of the demo factory; every password starts empty.
INSERT INTO TSysUser (UserCode, UserName, Pwd, IsAdmin, Stopped, UserGroup, TenNum, HandsetNum, Remark) VALUES
  ('zhangli', '张丽', '', 0, 0, '跟单@', '8012', '13805741201', '跟单员'),
  ('wangqiang', '王强', '', 0, 0, '生产@', '8021', '13905742288', '生产计划'),
  ('chenfang', '陈芳', '', 0, 0, '裁床@', '8023', '13705743319', '裁床文员'),
  ('liuyan', '刘燕', '', 0, 0, '仓库@', '8031', '13605744420', '仓管员'),
  ('zhoujie', '周杰', '', 0, 0, '财务@', '8041', '13505745531', '会计'),
  ('sunmei', '孙梅', '', 0, 0, '人事@', '8051', '13305746642', '人事工资'),
  ('huangwei', '黄伟', '', 0, 1, '生产@', '8022', '13205747753', '已离职');
